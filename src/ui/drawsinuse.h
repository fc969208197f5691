#pragma once
// The past draws the main window and its workbench use: loaded from the member's draws.csv (or the
// built-in table) on first use, changed through the draws store, and handed out as an immutable
// table that a running count or search keeps for as long as it needs it.

#include "drawsource.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace draws {
class DrawsStore;
struct StoreResult;
} // namespace draws

namespace ui {

struct DrawsChange;
struct WorkbenchHost;

class DrawsInUse : public QObject {
    Q_OBJECT
public:
    explicit DrawsInUse(QObject* parent = nullptr);
    ~DrawsInUse() override;

    // Loads the draws the first time it is called (emits `refused` when the member's file was refused).
    void load();
    bool loaded() const { return m_draws != nullptr; }
    // The draws in use; null until loaded.
    std::shared_ptr<const std::vector<draws::Draw>> draws() const { return m_draws; }
    const analysis::DrawSource& source() const { return m_source; }
    // Runs a change on the store (loading first); when it is done its draws are used at once and
    // `changed` is emitted.
    DrawsChange change(const std::function<draws::StoreResult(draws::DrawsStore&)>& change);
    // The workbench's draws, their source and their changes come from here.
    void fillHost(WorkbenchHost& host);

Q_SIGNALS:
    // The member's file could not be read: the built-in draws are in use; the text says why.
    void refused(const QString& why);
    void changed();

private:
    void useStore();

    std::unique_ptr<draws::DrawsStore> m_store;
    analysis::DrawSource m_source;
    std::shared_ptr<const std::vector<draws::Draw>> m_draws;
};

} // namespace ui
