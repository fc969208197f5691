// The windows as a Korean desktop user meets them: Qt's own texts in Korean, the fonts, what can be
// read and seen in the pictures of the controls, and the keyboard.

#include "desktop.h"
#include "dialogs.h"
#include "paths.h"
#include "pixel_checks.h"
#include "main_window_harness.h"
#include "u_login.h"
#include "u_main.h"
#include "u_menu3_mess.h"
#include "w_spinedit.h"
#include "w_grid.h"
#include "w_lcd.h"
#include "w_analysis.h"
#include "w_tabpanel.h"
#include "window_test_main.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QSignalSpy>
#include <QStyleOptionButton>
#include <QStyleOptionFrame>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

namespace {

QString S(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

QString WithoutMnemonic(QString text)
{
    return text.remove(QLatin1Char('&'));
}

// The rows a result display would show: a plain sequence of combinations.
std::vector<results::ResultRow> SomeRows(int count)
{
    std::vector<results::ResultRow> rows;
    for (int i = 0; i < count; ++i) {
        results::ResultRow r;
        char text[24];
        std::snprintf(text, sizeof text, "%02d,%02d,21,30,38,40", 1 + i % 9, 10 + i % 9);
        r.combination = text;
        r.sum = 100 + i;
        r.oddEven = "3:3";
        r.lowHigh = "4:2";
        r.fixedAbsent = "0:1";
        rows.push_back(r);
    }
    return rows;
}

// Ink of a glyph drawn large, and whether its middle is empty (a plain zero, not a dotted or
// slashed one).
bool MiddleOfZeroIsEmpty(const QFont& font)
{
    QFont big = font;
    big.setPixelSize(64);
    QImage image(96, 96, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setFont(big);
    p.setPen(Qt::black);
    p.drawText(image.rect(), Qt::AlignCenter, QStringLiteral("0"));
    p.end();
    QRect ink;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 128)
                ink |= QRect(x, y, 1, 1);
    if (ink.isEmpty())
        return false;
    const QPoint c = ink.center();
    for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx)
            if (qGray(image.pixel(c.x() + dx, c.y() + dy)) < 200)
                return false;
    return true;
}

void Activate(QWidget& w)
{
    w.show();
    w.activateWindow();
    [[maybe_unused]] const bool active = QTest::qWaitForWindowActive(&w);
}

} // namespace

class TestDesktop : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<testsupport::ProgramFolder> m_dir;
    // The login window's requests find nobody listening (the exchange seam stands in where one is made).
    static server::Endpoint Nowhere()
    {
        return testsupport::TestEndpoint(QStringLiteral("http://127.0.0.1:1/"), testsupport::kStallLimits);
    }

    template <typename T> static T* child(QWidget& w, const char* name)
    {
        T* c = w.findChild<T*>(QLatin1String(name));
        if (!c)
            qFatal("no control %s", name);
        return c;
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_dir = std::make_unique<testsupport::ProgramFolder>();
        QVERIFY(m_dir->isValid());
    }
    void init() { QFile::remove(m_dir->filePath(QStringLiteral("userinfo.ini"))); }
    void cleanupTestCase() { m_dir.reset(); }

    void qtTextsAreKorean()
    {
        // PrepareApplication ran in main(); a second translator loads from the same place.
        QVERIFY2(ui::InstallKoreanQtTranslation(*qApp), "qtbase_ko.qm missing (Debian: qt6-translations-l10n)");

        const auto texts = [](ui::Buttons buttons) {
            QStringList out;
            const auto box =
                ui::CreateMessageBox(ui::MessageRequest{nullptr, S("질문"), S("알림"), ui::Icon::Question, buttons});
            for (QAbstractButton* b : box->buttons())
                out << WithoutMnemonic(b->text());
            out.sort();
            return out;
        };
        const QStringList yesNo = texts(ui::Buttons::YesNo);
        QCOMPARE(yesNo.size(), 2);
        QVERIFY2(yesNo[0].startsWith(S("아니")) && yesNo[1].startsWith(S("예")), qPrintable(yesNo.join(u',')));
        QCOMPARE(texts(ui::Buttons::Ok), QStringList{S("확인")});

        // The save dialog: Qt's own, its buttons, labels and file list in Korean.
        QTemporaryDir folder;
        QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("folder")));
        const auto dialog = ui::CreateSaveDialog(
            ui::SaveFileRequest{nullptr, S("결과 저장"), S("텍스트 파일 (*.txt)"), QStringLiteral("txt"), QString()});
        QVERIFY(dialog->testOption(QFileDialog::DontUseNativeDialog));
        dialog->setDirectory(folder.path());
        dialog->show();
        QStringList buttons;
        for (QPushButton* b : dialog->findChildren<QPushButton*>())
            buttons << WithoutMnemonic(b->text());
        QVERIFY2(buttons.contains(S("저장(S)")) && buttons.contains(S("취소")), qPrintable(buttons.join(u',')));
        QStringList labels;
        for (QLabel* l : dialog->findChildren<QLabel*>())
            labels << WithoutMnemonic(l->text());
        QVERIFY2(labels.contains(S("파일 이름(N):")), qPrintable(labels.join(u',')));

        auto* view = dialog->findChild<QTreeView*>();
        QVERIFY(view);
        QB_TRY_VERIFY(view->model()->rowCount(view->rootIndex()) == 1);
        const QModelIndex row = view->model()->index(0, 0, view->rootIndex());
        QCOMPARE(row.data().toString(), QStringLiteral("folder"));
        QCOMPARE(row.siblingAtColumn(2).data().toString(), S("폴더"));
        const QString time = row.siblingAtColumn(3).data().toString();
        QVERIFY(!time.isEmpty());
        for (QChar c : time)
            QVERIFY2(!(c.isLetter() && c.unicode() < 0x80), qPrintable(time)); // no "Dec", "PM"
        dialog->close();
    }

    void fontsMapToInstalledFamiliesWithPlainZeros()
    {
        const QString gulimChe = QFontInfo(ui::GulimCheFont(12)).family();
        QVERIFY2(gulimChe != QStringLiteral("NanumGothicCoding"), qPrintable(gulimChe));
        QVERIFY2(ui::FallbackFamilies(ui::GulimCheFamily()).contains(gulimChe), qPrintable(gulimChe));
        QVERIFY2(MiddleOfZeroIsEmpty(ui::GulimCheFont(12)), qPrintable(gulimChe));
        QVERIFY2(MiddleOfZeroIsEmpty(ui::TahomaFont(11)), qPrintable(QFontInfo(ui::TahomaFont(11)).family()));
        // The Tahoma-metric font of fonts-wine is used where it is installed.
        bool tahomaFile = false;
        for (const QString& f : ui::TahomaFontFiles())
            tahomaFile = tahomaFile || QFileInfo::exists(f);
        if (tahomaFile)
            QCOMPARE(QFontInfo(ui::TahomaFont(11)).family(), QStringLiteral("Tahoma"));
        // The real fonts of a Korean desktop come first.
        QCOMPARE(ui::FallbackFamilies(ui::GulimCheFamily()).first(), QStringLiteral("GulimChe"));

        // The windows ask for the design's families.
        Tfrm_login login(Nowhere());
        QCOMPARE(login.font().family(), S("굴림체"));
        MainWindowHarness h;
        Tfrm_main& w = h.make();
        QCOMPARE(w.font().family(), S("굴림체"));
        QCOMPARE(w.grid_viewdata->font().family(), QStringLiteral("Tahoma"));
        QCOMPARE(w.grid_viewdata->font().pixelSize(), 11);
        const QFont header = w.grid_viewdata->horizontalHeader()->font();
        QCOMPARE(header.family(), S("굴림체"));
        QCOMPARE(header.pixelSize(), 12);
        QVERIFY(header.bold());
    }

    void loginHintsShowWhole()
    {
        Tfrm_login login(Nowhere());
        Activate(login);
        const struct {
            const char* box;
            const char* hint;
        } rows[] = {{"edit_id", "아이디를 입력하세요."}, {"edit_pw", "비밀번호를 입력하세요."}};
        for (const auto& row : rows) {
            auto* edit = child<QLineEdit>(login, row.box);
            QCOMPARE(edit->placeholderText(), S(row.hint));
            QVERIFY(edit->text().isEmpty());
            QStyleOptionFrame frame;
            frame.initFrom(edit);
            frame.rect = edit->rect();
            frame.lineWidth =
                edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &frame, edit) : 0;
            const QRect contents = edit->style()->subElementRect(QStyle::SE_LineEditContents, &frame, edit);
            const QMargins margins = edit->textMargins();
            const int room = contents.width() - margins.left() - margins.right() - 2 * 2; // the edit's own margins
            const int needed = QFontMetrics(edit->font()).horizontalAdvance(edit->placeholderText());
            QVERIFY2(needed <= room,
                     qPrintable(QStringLiteral("%1: %2 > %3").arg(QLatin1String(row.box)).arg(needed).arg(room)));
        }
        // The password box still shows "*".
        child<QLineEdit>(login, "edit_pw")->setText(QStringLiteral("abc"));
        QCOMPARE(child<QLineEdit>(login, "edit_pw")->displayText(), QStringLiteral("***"));
        login.done(Tfrm_login::mrNo);
    }

    void saveBoxIndicatorShowsOnThePicture()
    {
        Tfrm_login login(Nowhere());
        Activate(login);
        auto* box = child<ui::PictureCheckBox>(login, "chk_autosave");
        const QRect indicator = box->indicatorRect().translated(box->pos());
        QVERIFY(QRect(QPoint(0, 0), box->size()).contains(box->indicatorRect()));

        box->hide();
        const QImage picture = login.grab().toImage();
        box->show();
        box->setChecked(false);
        const QImage unchecked = login.grab().toImage();
        box->setChecked(true);
        const QImage checked = login.grab().toImage();

        // The frame stands out from the dark picture (non-text contrast 3:1), all the way round.
        const int frame = 4 * (ui::PictureCheckBox::kBoxSize - 1);
        QVERIFY(pixels::StandingOut(unchecked, picture, indicator, 3.0) >= frame);
        // The tick shows inside the box.
        const QRect inside = indicator.adjusted(2, 2, -2, -2);
        QVERIFY(pixels::StandingOut(checked, unchecked, inside, 3.0) >= 6);
        // And the whole control toggles it.
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(box->width() - 4, box->height() / 2));
        QVERIFY(!box->isChecked());
        login.done(Tfrm_login::mrNo);
    }

    void statusLineIsReadableAtOnceThenScrolls_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("short") << S("아이디와 비밀번호를 입력하세요.");
        QTest::newRow("wider than the pane")
            << S("서버와의 연결에 문제가 있습니다. 잠시 후 다시 시도하시고, 계속되면 관리자에게 문의하세요.");
    }
    void statusLineIsReadableAtOnceThenScrolls()
    {
        QFETCH(QString, text);
        QWidget host;
        host.resize(276, 172);
        ui::MarqueeStatus status(&host);
        status.setGeometry(10, 117, 257, 21);
        status.setFont(ui::GulimCheFont(12));
        status.setText(S("처음 글"));
        status.setScrolling(true);
        for (int i = 0; i < ui::MarqueeStatus::kHoldTicks + 30; ++i)
            status.advance(); // somewhere in the middle of a run

        const bool wide = QFontMetrics(status.font()).horizontalAdvance(text) > status.width();
        const auto readable = [&] {
            const QRect r = status.textRect();
            return wide ? r.left() == ui::MarqueeStatus::kMargin : status.rect().contains(r);
        };
        status.setText(text);
        QVERIFY(readable());
        const QRect first = status.textRect();
        for (int i = 0; i < ui::MarqueeStatus::kHoldTicks; ++i)
            status.advance();
        QCOMPARE(status.textRect(), first); // stands still long enough to be read
        status.advance();
        QCOMPARE(status.textRect().left(), first.left() - ui::MarqueeStatus::kStepPixels);

        // Runs out to the left, comes back in from the right edge and stops where it was read.
        bool cameBack = false;
        QRect before = status.textRect();
        for (int i = 0; i < 2000 && !(cameBack && status.textRect() == first); ++i) {
            status.advance();
            const QRect now = status.textRect();
            if (now.left() > before.left()) {
                QVERIFY(before.right() < ui::MarqueeStatus::kStepPixels); // it had gone at the left
                QCOMPARE(now.left(), status.width());                     // and enters at the right edge
                cameBack = true;
            }
            before = now;
        }
        QVERIFY(cameBack);
        QCOMPARE(status.textRect(), first);
        status.advance();
        QCOMPARE(status.textRect(), first);
    }

    void gridTextIsReadable()
    {
        QWidget host;
        host.resize(313, 184);
        ui::ResultGrid grid(QStringLiteral("grid_viewdata"), &host);
        grid.setGeometry(host.rect());
        grid.setRows(SomeRows(9));
        grid.selectRow(1);
        Activate(host);

        // The colours: the text on both bands and on the selection.
        const QPalette pal = grid.palette();
        for (int row = 0; row < 5; ++row) {
            const QColor band = grid.model()->index(row, 0).data(Qt::BackgroundRole).value<QColor>();
            QVERIFY2(pixels::Contrast(pal.color(QPalette::Text), band) >= 4.5, qPrintable(band.name()));
        }
        QVERIFY(pixels::Contrast(pal.color(QPalette::HighlightedText), pal.color(QPalette::Highlight)) >= 4.5);

        // And what is drawn: the text of a plain row, a yellow row and the selected row.
        const QImage image = grid.viewport()->grab().toImage();
        for (int row : {0, 1, 4}) {
            const QRect cell = grid.visualRect(grid.model()->index(row, 0));
            const QColor background = image.pixelColor(cell.left() + 1, cell.top() + 1);
            const QColor ink = pixels::MostContrasting(image, cell, background);
            QVERIFY2(pixels::Contrast(ink, background) >= 4.5,
                     qPrintable(QStringLiteral("row %1: %2 on %3").arg(row).arg(ink.name(), background.name())));
        }
        // Grid lines between the cells.
        const QRect cell = grid.visualRect(grid.model()->index(2, 1));
        QCOMPARE(image.pixelColor(cell.right() + 1, cell.center().y()), QColor(0xF0, 0xF0, 0xF0));
        QCOMPARE(image.pixelColor(cell.center().x(), cell.bottom() + 1), QColor(0xF0, 0xF0, 0xF0));

        // Tab leaves the grid: its own Tab navigation between cells is off.
        QVERIFY(!grid.tabKeyNavigation());
    }

    void gridHeaderIsFlatAndItsArrowPointsUpForAscending()
    {
        QWidget host;
        host.resize(313, 184);
        ui::ResultGrid grid(QStringLiteral("grid_viewdata"), &host);
        grid.setGeometry(host.rect());
        grid.setRows(SomeRows(5));
        Activate(host);
        QHeaderView* header = grid.horizontalHeader();
        const auto section = [&](int c) {
            return QRect(header->sectionViewportPosition(c), 0, header->sectionSize(c), header->height());
        };

        QImage image = header->grab().toImage();
        for (int c = 0; c < 5; ++c) {
            const QRect r = section(c);
            QCOMPARE(image.pixelColor(r.right(), r.center().y()), QColor(0xE6, 0xE6, 0xE6));
            QCOMPARE(image.pixelColor(r.center().x(), r.bottom()), QColor(0xE6, 0xE6, 0xE6));
            // Flat: no shading from top to bottom beside the title.
            const QColor face = image.pixelColor(r.left() + 1, 0);
            for (int y = 1; y < r.bottom(); ++y)
                QCOMPARE(image.pixelColor(r.left() + 1, y), face);
        }

        // Ink per row of the arrow: growing downwards is an arrow pointing up.
        const auto arrowRows = [&](bool ascending) {
            grid.sortRows(1, ascending);
            image = header->grab().toImage();
            const QRect arrow = ui::ResultGridHeader::sortArrowRect(section(1));
            const QColor face = image.pixelColor(section(1).left() + 1, 1);
            QList<int> ink;
            for (int y = arrow.top(); y <= arrow.bottom(); ++y) {
                int n = 0;
                for (int x = arrow.left(); x <= arrow.right(); ++x)
                    n += image.pixelColor(x, y) != face ? 1 : 0;
                ink << n;
            }
            return ink;
        };
        const QList<int> up = arrowRows(true);
        QVERIFY2(up.first() < up.last() && up.first() > 0, qPrintable(QString::number(up.first())));
        const QList<int> down = arrowRows(false);
        QVERIFY(down.first() > down.last() && down.last() > 0);
    }

    void expertButtonLooksEnabledOrDisabled()
    {
        MainWindowHarness h;
        Tfrm_main& w = h.make(Member(3));
        w.ApplyUserLevel();
        Activate(w);
        QPushButton* button = w.btn_best_no;
        const QColor around = button->parentWidget()->palette().color(QPalette::Window);
        const auto look = [&](bool enabled) {
            button->setEnabled(enabled);
            return button->grab().toImage();
        };
        const auto goldPixels = [](const QImage& image) {
            int n = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x) {
                    const QColor c = image.pixelColor(x, y);
                    n += c.red() > 200 && c.green() > 140 && c.blue() < 90 ? 1 : 0;
                }
            return n;
        };
        const auto caption = [](const QImage& image) {
            const QRect text(image.width() / 3, 4, image.width() / 2, image.height() - 8);
            const QColor face = image.pixelColor(image.width() - 6, image.height() / 2);
            return std::pair{pixels::MostContrasting(image, text, face), face};
        };

        const QImage on = look(true);
        const QImage off = look(false);
        const QPoint edge(0, on.height() / 2);
        QVERIFY(pixels::Contrast(on.pixelColor(edge), around) >= 2.5); // a framed button
        QVERIFY(pixels::Contrast(off.pixelColor(edge), around) < 1.3); // a faint outline
        QVERIFY(goldPixels(on) > 10);                                  // the star
        QCOMPARE(goldPixels(off), 0);                                  // greyed out
        // The caption is grey in both states, readable when enabled and faint when not.
        const auto [onInk, onFace] = caption(on);
        const auto [offInk, offFace] = caption(off);
        for (const QColor& ink : {onInk, offInk})
            QVERIFY2(qAbs(ink.red() - ink.green()) < 16 && qAbs(ink.green() - ink.blue()) < 16, qPrintable(ink.name()));
        QVERIFY(pixels::Contrast(onInk, onFace) >= 3.0);
        QVERIFY(pixels::Contrast(offInk, offFace) < pixels::Contrast(onInk, onFace) / 1.5);
    }

    void smallOnes()
    {
        MainWindowHarness h;
        Tfrm_main& w = h.make(Member(3));

        // N3 is a plain separator line (a text would be drawn beside it).
        QAction* n3 = w.PopupMenu1->findChild<QAction*>(QStringLiteral("N3"));
        QVERIFY(n3 && n3->isSeparator());
        QCOMPARE(n3->text(), QString());

        // Every control lies inside its panel and has room for its caption.
        const QList<ui::TabPanel*> panels = w.findChildren<ui::TabPanel*>();
        QCOMPARE(panels.size(), 8);
        for (ui::TabPanel* panel : panels)
            for (QWidget* c : panel->findChildren<QWidget*>()) {
                // The panel's own controls, directly or on one of its strips (not their inner parts).
                const bool own = c->parentWidget() == panel || qobject_cast<ui::PanelStrip*>(c->parentWidget());
                if (!own || c->isWindow() || !c->isVisibleTo(panel))
                    continue;
                const QRect r(c->mapTo(panel, QPoint(0, 0)), c->size());
                const QString what = panel->objectName() + QLatin1Char('/') + c->objectName() + QLatin1Char(' ') +
                                     QLatin1String(c->metaObject()->className());
                QVERIFY2(panel->rect().contains(r), qPrintable(what));
                if (auto* box = qobject_cast<QCheckBox*>(c)) {
                    QStyleOptionButton opt;
                    opt.initFrom(box);
                    opt.text = box->text();
                    const QRect room = box->style()->subElementRect(QStyle::SE_CheckBoxContents, &opt, box);
                    QVERIFY2(box->fontMetrics().horizontalAdvance(box->text()) <= room.width(), qPrintable(what));
                } else if (qobject_cast<QLabel*>(c)) {
                    QVERIFY2(c->sizeHint().width() <= c->width(), qPrintable(what));
                }
            }

        // The result panel is captioned and shaped like the condition panels; with its three tabs the
        // tab row is a stop of the Tab key, while a panel with one caption is none.
        auto* result = qobject_cast<ui::TabPanel*>(w.tab_result);
        QVERIFY(result);
        QCOMPARE(result->count(), 3);
        QCOMPARE(result->caption(), S("조합 검색 결과"));
        QCOMPARE(result->caption(1), S("조건 분석"));
        QCOMPARE(result->caption(2), S("추가 조건"));
        QCOMPARE(result->font(), w.RzTabControl1->font());
        QCOMPARE(result->focusPolicy(), Qt::TabFocus);
        for (ui::TabPanel* panel : panels)
            if (panel != result)
                QCOMPARE(panel->focusPolicy(), Qt::NoFocus);
        QVERIFY(w.tab_result_page->geometry().top() >= ui::TabPanel::kTabHeight);
        QCOMPARE(w.tab_analysis_page->geometry(), w.tab_result_page->geometry());
        // The captions and lcd_total fit on the tab row without overlapping.
        QVERIFY(result->tabRect(2).right() < w.lcd_total->geometry().left());
        QCOMPARE(w.tab_extra_page->geometry(), w.tab_result_page->geometry());
        QVERIFY(w.findChildren<QTabBar*>().isEmpty());
    }

    void mainWindowFocusChainPassesThroughTheGrid()
    {
        MainWindowHarness h;
        Tfrm_main& w = h.make(Member(3));
        w.ApplyUserLevel();
        Activate(w);
        w.btn_process->setFocus();
        QB_TRY_COMPARE(QApplication::focusWidget(), w.btn_process);
        const struct {
            Qt::KeyboardModifiers modifiers;
            QWidget* expected;
        } steps[] = {{Qt::NoModifier, w.tab_result},    {Qt::NoModifier, w.grid_viewdata},
                     {Qt::NoModifier, w.btn_save},      {Qt::ShiftModifier, w.grid_viewdata},
                     {Qt::ShiftModifier, w.tab_result}, {Qt::ShiftModifier, w.btn_process}};
        for (const auto& s : steps) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, s.modifiers);
            QCOMPARE(QApplication::focusWidget(), s.expected);
        }
        // With the analysis shown, its page takes the grid's place in the chain.
        w.tab_result->setCurrentIndex(Tfrm_main::kAnalysisTab);
        w.btn_process->setFocus();
        for (QWidget* expected : {static_cast<QWidget*>(w.tab_result), static_cast<QWidget*>(w.view_analysis),
                                  static_cast<QWidget*>(w.btn_save)}) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), expected);
        }
        // The extra conditions in screen order, and back.
        w.tab_result->setCurrentIndex(Tfrm_main::kExtraTab);
        w.btn_process->setFocus();
        QList<QWidget*> extra;
        extra << w.tab_result << w.edit_sum_s << w.edit_sum_e << w.edit_ac_s << w.edit_ac_e << w.chk_winners
              << w.edit_shared << w.btn_save;
        for (QWidget* expected : extra) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), expected);
        }
        for (qsizetype i = extra.size() - 2; i >= 0; --i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
            QCOMPARE(QApplication::focusWidget(), extra[i]);
        }
    }

    void enterPressesTheFocusedButton()
    {
        // The main window.
        {
            MainWindowHarness h;
            Tfrm_main& w = h.make(Member(3)); // no expert numbers: the button answers with a message
            w.ApplyUserLevel();
            Activate(w);
            int saveAsked = 0;
            ui::SetSaveFileHook([&](const ui::SaveFileRequest&) {
                ++saveAsked;
                return QString();
            });
            for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
                w.btn_best_no->setFocus();
                QTest::keyClick(w.btn_best_no, key, key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
                w.btn_save->setFocus();
                QTest::keyClick(w.btn_save, key);
            }
            ui::SetSaveFileHook({});
            QCOMPARE(h.messages.size(), size_t(2));
            QCOMPARE(h.messages.front().text, S("전문가 추천번호가 없는 상태입니다."));
            QCOMPARE(saveAsked, 2);
        }

        // The login window: the buttons, while Enter in the boxes keeps its own meaning.
        {
            QStringList opened;
            Tfrm_login::SetOpenUrlHookForTests([&](const QString& url) { opened << url; });
            int exchanges = 0;
            Tfrm_login::SetLoginExchangeForTests(
                [&](const server::Endpoint&, const QString&, const QString&, TCUST_INFO&) {
                    ++exchanges;
                    return server::LoginExchangeResult{};
                });
            Tfrm_login login(Nowhere());
            Activate(login);
            auto* id = child<QLineEdit>(login, "edit_id");
            auto* pw = child<QLineEdit>(login, "edit_pw");
            id->setText(QStringLiteral("someone"));
            pw->setText(QStringLiteral("secret"));
            id->setFocus();
            QTest::keyClick(id, Qt::Key_Return);
            QCOMPARE(QApplication::focusWidget(), pw); // Enter in the id box only moves on
            QCOMPARE(exchanges, 0);

            auto* join = child<QPushButton>(login, "btn_join");
            join->setFocus();
            QTest::keyClick(join, Qt::Key_Return);
            QCOMPARE(opened.size(), 1);
            auto* loginButton = child<QPushButton>(login, "btn_login");
            loginButton->setFocus();
            QTest::keyClick(loginButton, Qt::Key_Return);
            QB_TRY_COMPARE(exchanges, 1); // the exchange runs off the GUI thread
            QB_TRY_VERIFY(!login.ExchangeRunning());
            auto* exit = child<QPushButton>(login, "btn_exit");
            exit->setFocus();
            QTest::keyClick(exit, Qt::Key_Enter, Qt::KeypadModifier);
            QVERIFY(!login.isVisible());
            QCOMPARE(login.result(), int(Tfrm_login::mrNo));
            Tfrm_login::SetOpenUrlHookForTests({});
            Tfrm_login::SetLoginExchangeForTests({});
        }
    }

    void modeDialogKeyboardGoesLeftToRight()
    {
        QWidget owner;
        owner.resize(648, 647);
        Activate(owner);
        Tfrm_message dialog(&owner);
        Activate(dialog);
        QB_TRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(dialog.btn_modal2));
        const QList<QAbstractButton*> order{dialog.btn_modal1, dialog.btn_modal3, dialog.btn_modal4, dialog.btn_modal2};
        for (QAbstractButton* next : order) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(next));
        }
        QTest::keyClick(dialog.btn_modal2, Qt::Key_Tab);
        QTest::keyClick(dialog.btn_modal1, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(dialog.btn_modal3));
        QTest::keyClick(dialog.btn_modal3, Qt::Key_Return);
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), int(Tfrm_message::mrOk));
    }
};

QUIBRANT_WINDOW_TEST_MAIN(TestDesktop)
#include "test_desktop.moc"
