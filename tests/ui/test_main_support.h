#pragma once
// Shared set-up of the main-window tests: a fresh window per test in a temporary program folder,
// with every message box answered by a queue and recorded.

#include "dialogs.h"
#include "paths.h"
#include "u_main.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTimer>

#include <deque>
#include <memory>
#include <vector>

class MainWindowHarness {
public:
    MainWindowHarness()
    {
        session::SetProgramFolderForTests(m_dir.path());
        ui::SetMessageHook([this](const ui::MessageRequest& r) {
            messages.push_back(r);
            if (answers.empty())
                return r.buttons == ui::Buttons::YesNo ? ui::Answer::No : ui::Answer::Ok;
            const ui::Answer a = answers.front();
            answers.pop_front();
            return a;
        });
    }
    ~MainWindowHarness()
    {
        window.reset();
        ui::SetMessageHook({});
        session::SetProgramFolderForTests({});
        while (QApplication::overrideCursor())
            QApplication::restoreOverrideCursor();
    }

    // A new window as the start-up makes it: created with a zeroed session, then given `rec`.
    Tfrm_main& make(const TCUST_INFO& rec = {})
    {
        window = std::make_unique<Tfrm_main>();
        window->Timer1->stop(); // tests run the level gating themselves
        window->JCUST = rec;
        return *window;
    }

    QString configPath() const { return m_dir.filePath(QStringLiteral("config.ini")); }
    QString folder() const { return m_dir.path(); }

    std::unique_ptr<Tfrm_main> window;
    std::vector<ui::MessageRequest> messages;
    std::deque<ui::Answer> answers;

private:
    QTemporaryDir m_dir;
};

inline TCUST_INFO Member(int level, const QString& best_no = {})
{
    TCUST_INFO rec;
    rec.level = level;
    rec.login_id = QStringLiteral("tester");
    rec.best_no = best_no;
    return rec;
}
