// The number pool of the main window: clicks, the count on LCD991, the right-click menu, the
// initial pool from the expert numbers and the expert-number button.

#include "main_window_harness.h"
#include "w_checklist.h"
#include "w_lcd.h"
#include "window_test_main.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QPushButton>
#include <QtTest>

class TestMainPool : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { h = std::make_unique<MainWindowHarness>(); }
    void cleanup() { h.reset(); }

    void clickTogglesAndCounts();
    void menuItemsAndActions();
    void rightClickOpensMenu();
    void firstShowSetsPoolFromExpertNumbers_data();
    void firstShowSetsPoolFromExpertNumbers();
    void expertButton();
    void expertButtonWithoutNumbersOrAtLevel4();

private:
    Tfrm_main& w() { return *h->window; }
    Tfrm_main& shown(const TCUST_INFO& rec)
    {
        h->make(rec);
        w().ApplyUserLevel();
        w().show();
        [[maybe_unused]] bool exposed = QTest::qWaitForWindowExposed(&w());
        return w();
    }
    QList<int> checkedNumbers()
    {
        QList<int> out;
        for (int i = 0; i < 45; ++i)
            if (w().no_check->isChecked(i))
                out << i + 1;
        return out;
    }
    void click(int index)
    {
        QTest::mouseClick(w().no_check, Qt::LeftButton, {}, w().no_check->itemRect(index).center());
    }
    void trigger(const char* action) { w().PopupMenu1->findChild<QAction*>(QString::fromLatin1(action))->trigger(); }
    std::unique_ptr<MainWindowHarness> h;
};

void TestMainPool::clickTogglesAndCounts()
{
    shown(Member(3));
    QCOMPARE(w().LCD991->value(), QStringLiteral("45"));
    click(0);
    QVERIFY(!w().no_check->isChecked(0));
    QCOMPARE(w().LCD991->value(), QStringLiteral("44"));
    // A click anywhere on the item, not only on its box.
    const QRect r = w().no_check->itemRect(44);
    QTest::mouseClick(w().no_check, Qt::LeftButton, {}, QPoint(r.right() - 2, r.center().y()));
    QCOMPARE(w().LCD991->value(), QStringLiteral("43"));
    click(0);
    QCOMPARE(w().LCD991->value(), QStringLiteral("44"));
    // Keyboard toggles too.
    w().no_check->setFocus();
    QTest::keyClick(w().no_check, Qt::Key_Space);
    QCOMPARE(w().LCD991->value(), QStringLiteral("43"));
    // Changes made by the program raise nothing: the count stays until a refresh.
    w().no_check->setChecked(5, false);
    QCOMPARE(w().LCD991->value(), QStringLiteral("43"));
    // Every item has its own place inside the list.
    for (int i = 0; i < 45; ++i) {
        QVERIFY(w().no_check->rect().contains(w().no_check->itemRect(i)));
        QCOMPARE(w().no_check->itemAt(w().no_check->itemRect(i).center()), i);
    }
}

void TestMainPool::menuItemsAndActions()
{
    shown(Member(3));
    const QList<QAction*> actions = w().PopupMenu1->actions();
    const char* expected[][3] = {{"N1", "1", "전체선택"}, {"N2", "2", "전체취소"}, {"N3", "0", ""},
                                 {"N4", "3", "단번대"},   {"N101", "4", "10번대"}, {"N201", "5", "20번대"},
                                 {"N301", "6", "30번대"}, {"N401", "7", "40번대"}};
    QCOMPARE(actions.size(), 8);
    for (int i = 0; i < 8; ++i) {
        QCOMPARE(actions[i]->objectName(), QString::fromLatin1(expected[i][0]));
        QCOMPARE(actions[i]->data().toInt(), QByteArray(expected[i][1]).toInt());
        if (i == 2)
            QVERIFY(actions[i]->isSeparator());
        else
            QCOMPARE(actions[i]->text(), QString::fromUtf8(expected[i][2]));
    }

    trigger("N4");
    QCOMPARE(w().LCD991->value(), QStringLiteral("36"));
    QVERIFY(!w().no_check->isChecked(0) && !w().no_check->isChecked(8) && w().no_check->isChecked(9));
    trigger("N4");
    QCOMPARE(w().LCD991->value(), QStringLiteral("45"));
    trigger("N2");
    QCOMPARE(w().LCD991->value(), QStringLiteral("0"));
    click(0);
    click(1);
    click(4);
    trigger("N4");
    QCOMPARE(checkedNumbers(), (QList<int>{3, 4, 6, 7, 8, 9}));
    QCOMPARE(w().LCD991->value(), QStringLiteral("6"));
    trigger("N401");
    QCOMPARE(w().LCD991->value(), QStringLiteral("12"));
    trigger("N1");
    QCOMPARE(w().LCD991->value(), QStringLiteral("45"));
}

void TestMainPool::rightClickOpensMenu()
{
    shown(Member(3));
    const QPoint pos = w().no_check->itemRect(3).center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, pos, w().no_check->mapToGlobal(pos));
    QApplication::sendEvent(w().no_check, &event);
    QB_TRY_VERIFY(w().PopupMenu1->isVisible());
    w().PopupMenu1->close();
    QVERIFY(w().no_check->isChecked(3)); // the right click toggles nothing
}

void TestMainPool::firstShowSetsPoolFromExpertNumbers_data()
{
    QTest::addColumn<QString>("best_no");
    QTest::addColumn<QList<int>>("checked");
    QTest::addColumn<QString>("lcd");
    QList<int> all;
    for (int n = 1; n <= 45; ++n)
        all << n;
    QTest::newRow("expert numbers") << QStringLiteral("3,11,25,33,42,45") << QList<int>{3, 11, 25, 33, 42, 45}
                                    << QStringLiteral("6");
    QTest::newRow("none") << QString() << all << QStringLiteral("45");
    QTest::newRow("messy") << QStringLiteral("7,,8,x,46,0,7") << QList<int>{7, 8} << QStringLiteral("2");
}

void TestMainPool::firstShowSetsPoolFromExpertNumbers()
{
    QFETCH(QString, best_no);
    QFETCH(QList<int>, checked);
    QFETCH(QString, lcd);
    shown(Member(3, best_no));
    QCOMPARE(checkedNumbers(), checked);
    QCOMPARE(w().LCD991->value(), lcd);
    // Every showing resets the pool.
    click(checked.first() - 1);
    w().hide();
    w().show();
    QCOMPARE(checkedNumbers(), checked);
}

void TestMainPool::expertButton()
{
    shown(Member(3, QStringLiteral("1,2")));
    trigger("N1");
    // No: keep everything and add the expert numbers.
    h->answers = {ui::Answer::No, ui::Answer::Ok};
    QTest::mouseClick(w().btn_best_no, Qt::LeftButton);
    QCOMPARE(w().LCD991->value(), QStringLiteral("45"));
    QCOMPARE(h->messages.size(), size_t(2));
    QCOMPARE(
        h->messages[0].text,
        QStringLiteral(
            "이전의 모든 번호를 지우고 전문가 추천번호로 설정하시겠습니까?\n[예 : 지우기]  [아니오 : 기존번호유지]"));
    QCOMPARE(h->messages[0].caption, QStringLiteral("알림"));
    QVERIFY(h->messages[0].icon == ui::Icon::Question && h->messages[0].buttons == ui::Buttons::YesNo);
    QCOMPARE(h->messages[1].text, QStringLiteral("전문가 번호가 설정되었습니다.!!"));
    QVERIFY(h->messages[1].icon == ui::Icon::Information && h->messages[1].caption == QStringLiteral("알림"));

    trigger("N2");
    click(9);
    h->answers = {ui::Answer::No};
    w().btn_best_noClick();
    QCOMPARE(checkedNumbers(), (QList<int>{1, 2, 10}));
    QCOMPARE(w().LCD991->value(), QStringLiteral("3"));

    // Yes: only the expert numbers stay.
    h->messages.clear();
    h->answers = {ui::Answer::Yes};
    w().btn_best_noClick();
    QCOMPARE(checkedNumbers(), (QList<int>{1, 2}));
    QCOMPARE(w().LCD991->value(), QStringLiteral("2"));
    QCOMPARE(h->messages.size(), size_t(2));
}

void TestMainPool::expertButtonWithoutNumbersOrAtLevel4()
{
    shown(Member(3));
    click(0);
    w().btn_best_noClick();
    QCOMPARE(h->messages.size(), size_t(1));
    QCOMPARE(h->messages[0].text, QStringLiteral("전문가 추천번호가 없는 상태입니다."));
    QCOMPARE(h->messages[0].caption, QStringLiteral("알림"));
    QVERIFY(h->messages[0].icon == ui::Icon::Error && h->messages[0].buttons == ui::Buttons::Ok);
    QCOMPARE(w().LCD991->value(), QStringLiteral("44"));

    h->messages.clear();
    shown(Member(4, QStringLiteral("1,2")));
    QVERIFY(!w().btn_best_no->isEnabled());
    w().btn_best_noClick(); // reached anyway: the level test guards it
    QVERIFY(h->messages.empty());
    QCOMPARE(checkedNumbers(), (QList<int>{1, 2}));
}

QUIBRANT_WINDOW_TEST_MAIN(TestMainPool)
#include "test_main_pool.moc"
