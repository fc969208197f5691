#pragma once
// The extraction-mode question of a level-5 member with a loaded package. The dialog has no logic
// of its own: each button closes it with its modal result, which the extraction request acts on.

#include <QDialog>

class QLabel;
class QAbstractButton;

class Tfrm_message : public QDialog {
    Q_OBJECT
public:
    // mrOk: package records filtered by the conditions; mrCancel: nothing (also Escape and close).
    enum ModalResult { mrOk = 1, mrCancel = 2, mrYes = 6, mrNo = 7 };

    explicit Tfrm_message(QWidget* owner = nullptr);

    // The glyphs of the four buttons, indexes 0..3 in the order btn_modal1..btn_modal4.
    static QPixmap ImageList1(int index);

    void reject() override;

    QLabel* Label1 = nullptr;
    QAbstractButton* btn_modal1 = nullptr; // "조건자료 추출": condition search over the full table
    QAbstractButton* btn_modal2 = nullptr; // "간편자료만 추출": package extraction
    QAbstractButton* btn_modal3 = nullptr; // "간편자료 + 조건자료 추출": condition search over the package
    QAbstractButton* btn_modal4 = nullptr; // "작업취소"

protected:
    void showEvent(QShowEvent* event) override;
};
