#pragma once
// The login window: takes the id and password, runs the login exchange, remembers the id (and on
// request the password) in "userinfo.ini" in the member's folder, and offers the sign-up page.
// Modal results: mrYes after a login that let the member in, mrNo from the quit button or Escape
// in a box, mrCancel when closed any other way. The exchange runs off the GUI thread: the window
// keeps painting while it waits, and closing it then cancels the request.

#include "Parser.h"
#include "clock.h"
#include "endpoint.h"
#include "login.h"
#include "struct.h"
#include "w_dark.h"

#include <QDialog>
#include <QPoint>
#include <QStringList>

#include <functional>
#include <memory>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
namespace ui {
class JobQueue;
} // namespace ui

class Tfrm_login : public QDialog {
    Q_OBJECT
public:
    enum ModalResult { mrCancel = 2, mrYes = 6, mrNo = 7 };

    // Requests go to `endpoint` (MAIN_URL is its base address); error.log's lines take `clock`'s time.
    explicit Tfrm_login(server::Endpoint endpoint, QWidget* parent = nullptr, ui::Clock clock = {});
    ~Tfrm_login() override;

    // The session record: zeroed at creation, partly set at show, filled by the login exchange.
    TCUST_INFO JCUST;

    void FormShow();
    void FormClose();
    void btn_loginClick();
    void btn_joinClick();
    void btn_exitClick();
    // The lines of the last answer read (Memo1 mirrors them for whoever inspects the window by
    // control name; it is never read).
    const QStringList& answerLines() const { return m_answerLines; }

    // Enables or disables the six input controls; the hour-glass cursor shows while disabled.
    void SetControlsEnabled(bool flag);
    // The login exchange has been sent and its answer not yet handled.
    bool ExchangeRunning() const { return m_exchangeRunning; }
    // Opens MAIN_URL + path (at most 254 characters) in the user's web browser.
    void OpenServicePage(const QString& path);

    // Every close goes through here, so the credentials are saved whatever the result.
    void done(int result) override;
    void reject() override;

    // Test seams. An empty function restores the real one. The exchange is called off the GUI thread.
    using LoginExchange = std::function<server::LoginExchangeResult(const server::Endpoint& endpoint, const QString& id,
                                                                    const QString& pw, TCUST_INFO& rec)>;
    static void SetLoginExchangeForTests(LoginExchange exchange);
    static void SetOpenUrlHookForTests(std::function<void(const QString&)> hook);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void FormCreate();
    bool edit_idKeyPress(int key);
    bool edit_pwKeyPress(int key);
    void Image1MouseDown(const QPoint& globalPos);
    void FinishLogin(const server::LoginExchangeResult& r, const TCUST_INFO& rec);

    server::Endpoint m_endpoint;
    ui::Clock m_clock;
    QString MAIN_URL;

    QLabel* Image1 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    QLineEdit* edit_id = nullptr;
    QLineEdit* edit_pw = nullptr;
    ui::PictureCheckBox* chk_autosave = nullptr;
    QPushButton* btn_login = nullptr;
    QPushButton* btn_join = nullptr;
    QPushButton* btn_exit = nullptr;
    ui::MarqueeStatus* mess_panel = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    TParser Parser1;

    bool m_busy = false;     // an override cursor is set by SetControlsEnabled(false)
    bool m_dragging = false; // fallback drag when the platform cannot move the window itself
    QPoint m_dragOffset;
    bool m_exchangeRunning = false;
    QStringList m_answerLines;
    // Declared last: destroyed first, so the exchange has stopped before the window's state goes.
    std::unique_ptr<ui::JobQueue> m_jobs;
};
