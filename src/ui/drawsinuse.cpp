#include "drawsinuse.h"

#include "drawsstore.h"
#include "paths.h"
#include "u_workbench.h"

#include <filesystem>

namespace ui {

namespace {

QString MemberDrawsPath()
{
    return session::MemberFile(QStringLiteral("draws.csv"));
}

} // namespace

DrawsInUse::DrawsInUse(QObject* parent) : QObject(parent) {}

DrawsInUse::~DrawsInUse() = default;

void DrawsInUse::load()
{
    if (m_draws)
        return;
    m_store = std::make_unique<draws::DrawsStore>(std::filesystem::path(MemberDrawsPath().toStdU16String()));
    const draws::StoreResult loaded = m_store->Load();
    useStore();
    m_source.refusal = loaded.ok ? QString() : QString::fromStdString(loaded.text);
    if (!m_source.refusal.isEmpty())
        Q_EMIT refused(m_source.refusal);
}

void DrawsInUse::useStore()
{
    m_source.draws = m_store->draws();
    m_source.path =
        m_store->fromMemberFile() ? QString::fromStdU16String(m_store->memberFile().u16string()) : QString();
    m_source.refusal.clear();
    m_draws = std::make_shared<const std::vector<draws::Draw>>(m_source.draws);
}

DrawsChange DrawsInUse::change(const std::function<draws::StoreResult(draws::DrawsStore&)>& change)
{
    load();
    const draws::StoreResult r = change(*m_store);
    DrawsChange outcome{r.ok, QString::fromStdString(r.text)};
    if (!r.ok)
        return outcome;
    useStore();
    Q_EMIT changed();
    return outcome;
}

void DrawsInUse::fillHost(WorkbenchHost& host)
{
    host.draws = [this] {
        load();
        return m_draws;
    };
    host.drawsSourceText = [this] { return analysis::DrawSourceText(m_source); };
    host.drawsFromMemberFile = [this] { return !m_source.path.isEmpty(); };
    host.memberDrawsPath = [] { return MemberDrawsPath(); };
    host.addDraw = [this](const draws::Draw& draw) {
        return change([&](draws::DrawsStore& s) { return s.Add(draw); });
    };
    host.deleteLastDraw = [this] { return change([](draws::DrawsStore& s) { return s.DeleteLast(); }); };
    host.importDraws = [this](const QString& path) {
        return change([&](draws::DrawsStore& s) { return s.ImportFile(std::filesystem::path(path.toStdU16String())); });
    };
}

} // namespace ui
