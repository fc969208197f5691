/*
 * Builds and runs the login dialog. The constructor lays out a fixed 276×172 frameless window over
 * a background picture whose colour key shapes its outline, and FormShow fills the boxes from
 * userinfo.ini and stamps the program checksum into JCUST. btn_loginClick cleans the input and
 * runs the exchange on m_jobs off the GUI thread with a copy of JCUST; the answer comes back to
 * FinishLogin on the GUI side, which copies the record back and either reopens the controls or
 * ends with mrYes. Every close passes through done, which cancels a pending exchange and has
 * FormClose write the id, password and save flag. Two function-local statics let tests replace the
 * exchange and the browser call.
 */
#include "u_login.h"

#include "checksum.h"
#include "codec.h"
#include "desktop.h"
#include "dialogs.h"
#include "errorreport.h"
#include "inifile.h"
#include "jobqueue.h"
#include "paths.h"
#include "w_help.h"

#include <QApplication>
#include <QBitmap>
#include <QDesktopServices>
#include <QFile>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QUrl>
#include <QWindow>

namespace {

// Pixels of exactly this grey in the background picture are cut out of the window's mask, so the
// frameless window takes the picture's outline.
const QColor kTransparent(221, 221, 221);

// Shared by every login window and empty until SetLoginExchangeForTests fills it; while empty,
// btn_loginClick's job calls server::RunLoginExchange instead.
Tfrm_login::LoginExchange& ExchangeSeam()
{
    static Tfrm_login::LoginExchange exchange;
    return exchange;
}

// Same pattern for opening addresses: while this is empty, OpenServicePage goes to the desktop
// browser.
std::function<void(const QString&)>& OpenUrlSeam()
{
    static std::function<void(const QString&)> hook;
    return hook;
}

// FormShow reads and FormClose writes the same three keys here: "data"/USER_AUTO, "info"/USER_ID
// and "info"/USER_PW.
QString UserInfoPath()
{
    return session::MemberFile(QStringLiteral("userinfo.ini"));
}

QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text, const QRect& geometry, const QColor& colour)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setGeometry(geometry);
    QFont f = label->font();
    f.setBold(true);
    label->setFont(f);
    label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(colour.name()));
    return label;
}

// The button never becomes the default or auto-default button and takes focus only by Tab, so
// Enter reaches it through PressButtonsOnEnter or the box filters rather than the dialog's
// default-button logic. Hover, press and focus all turn the text the same light grey.
QPushButton* MakeButton(QWidget* parent, const char* name, const QString& text, const QRect& geometry,
                        const QColor& textColour)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QLatin1String(name));
    button->setGeometry(geometry);
    button->setAutoDefault(false);
    button->setDefault(false);
    button->setFlat(true);
    button->setFocusPolicy(Qt::TabFocus);
    button->setStyleSheet(
        QStringLiteral("QPushButton { color: %1; border: 1px solid #202020; border-radius: 2px;"
                       " background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 rgb(69,69,69), stop:1 black); }"
                       " QPushButton:hover, QPushButton:pressed, QPushButton:focus { color: rgb(235,235,235); }"
                       " QPushButton:focus { border-color: rgb(150,150,150); }"
                       " QPushButton:disabled { color: rgb(100,100,100); }")
            .arg(textColour.name()));
    return button;
}

// The hint stays while the box is focused and empty. It must show whole: where the font is too wide
// for the box (its text area is the box less the 1-pixel border and the edit's own 2-pixel margins),
// the letters are set closer, by at most 1.5 pixels. A password box shows "*"; its style sheet is set
// in one go, since the edit reads the password character only when its style is first replaced.
QLineEdit* MakeEdit(QWidget* parent, const char* name, const QRect& geometry, const QString& hint, bool password)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setGeometry(geometry);
    edit->setPlaceholderText(hint);
    if (password)
        edit->setEchoMode(QLineEdit::Password);
    edit->setStyleSheet(QStringLiteral("QLineEdit { background: rgb(247,247,247); color: black;"
                                       " border: 1px solid rgb(120,120,120); padding: 0px;%1 }")
                            .arg(password ? QStringLiteral(" lineedit-password-character: 42;") : QString()));
    // The text room is the width less both border pixels and both 2-pixel margins: for the
    // 121-pixel boxes, 121 - 2 - 4 = 115 pixels for the hint.
    const int room = geometry.width() - 2 * 1 - 2 * 2;
    QFont font = parent->font();
    // Each pass tightens the spacing by another tenth of a pixel and measures again. The loop
    // stops as soon as the hint fits or after the fifteenth step at -1.5, so a hint that is still
    // too wide stays at -1.5.
    for (int tenths = 1; QFontMetrics(font).horizontalAdvance(hint) > room && tenths <= 15; ++tenths)
        font.setLetterSpacing(QFont::AbsoluteSpacing, -0.1 * tenths);
    // The font is set only when it had to change, so a box whose hint already fits keeps
    // inheriting the dialog's font.
    if (font.letterSpacing() != 0)
        edit->setFont(font);
    return edit;
}

} // namespace

// Resources of a static library are registered only when asked for (and outside any namespace).
static void InitLoginResources()
{
    Q_INIT_RESOURCE(u_login);
}

// Every control is placed at fixed pixel positions for the fixed size. The boxes stay empty here;
// FormShow fills them when the window is shown, and FormCreate only takes the base address.
Tfrm_login::Tfrm_login(server::Endpoint endpoint, QWidget* parent, ui::Clock clock)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), m_endpoint(std::move(endpoint)), m_clock(std::move(clock)),
      m_jobs(std::make_unique<ui::JobQueue>())
{
    InitLoginResources();
    setObjectName(QStringLiteral("frm_login"));
    setWindowTitle(QStringLiteral("Quibrant"));
    setFixedSize(276, 172);
    setFont(ui::GulimCheFont(12));

    const QPixmap background(QStringLiteral(":/login/login_background.png"));
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    // The picture sits one pixel above the window's top, and the mask is moved by the same -1 so
    // the cut-out matches what is drawn. If the picture fails to load, no mask is set and the
    // window stays rectangular.
    Image1->setGeometry(0, -1, 277, 174);
    Image1->setPixmap(background);
    // The background works as the drag handle of the frameless window: eventFilter takes its mouse
    // presses, moves and releases.
    Image1->installEventFilter(this);
    if (!background.isNull())
        setMask(QRegion(background.createMaskFromColor(kTransparent, Qt::MaskInColor)).translated(0, -1));

    const QString idText = QStringLiteral("아 이 디");
    const QString pwText = QStringLiteral("비밀번호");
    // Each caption is drawn twice: the black label one pixel right of and below the white one,
    // which is created after it and so painted over it, giving a shadow.
    Label1 = MakeLabel(this, "Label1", idText, QRect(15, 21, 56, 14), Qt::black);
    Label2 = MakeLabel(this, "Label2", pwText, QRect(15, 46, 56, 14), Qt::black);
    Label3 = MakeLabel(this, "Label3", idText, QRect(14, 20, 56, 14), Qt::white);
    Label4 = MakeLabel(this, "Label4", pwText, QRect(14, 45, 56, 14), Qt::white);

    edit_id = MakeEdit(this, "edit_id", QRect(73, 16, 121, 20), QStringLiteral("아이디를 입력하세요."), false);
    edit_pw = MakeEdit(this, "edit_pw", QRect(73, 41, 121, 20), QStringLiteral("비밀번호를 입력하세요."), true);
    // The filter sees Enter and Escape in the two boxes before the edits do and routes them to
    // edit_idKeyPress and edit_pwKeyPress.
    edit_id->installEventFilter(this);
    edit_pw->installEventFilter(this);

    chk_autosave = new ui::PictureCheckBox(QStringLiteral("저장"), Qt::yellow, this);
    chk_autosave->setObjectName(QStringLiteral("chk_autosave"));
    chk_autosave->setGeometry(204, 44, 43, 15);
    chk_autosave->setChecked(false);

    btn_login = MakeButton(this, "btn_login", QStringLiteral("로그인"), QRect(13, 79, 84, 26), QColor(0, 170, 170));
    btn_join = MakeButton(this, "btn_join", QStringLiteral("회원가입"), QRect(99, 79, 86, 26), QColor(170, 170, 170));
    btn_exit = MakeButton(this, "btn_exit", QStringLiteral("종료"), QRect(187, 79, 75, 26), QColor(170, 170, 170));
    connect(btn_login, &QPushButton::clicked, this, &Tfrm_login::btn_loginClick);
    connect(btn_join, &QPushButton::clicked, this, &Tfrm_login::btn_joinClick);
    connect(btn_exit, &QPushButton::clicked, this, &Tfrm_login::btn_exitClick);

    mess_panel = new ui::MarqueeStatus(this);
    mess_panel->setObjectName(QStringLiteral("mess_panel"));
    mess_panel->setGeometry(10, 117, 257, 21);
    mess_panel->setAutoFillBackground(false);
    QPalette pal = mess_panel->palette();
    pal.setColor(QPalette::Window, QColor(55, 55, 55));
    pal.setColor(QPalette::WindowText, QColor(190, 190, 190));
    mess_panel->setPalette(pal);
    mess_panel->setText(server::StatusEnterIdAndPassword());

    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setGeometry(-400, -400, 185, 89);
    Memo1->setVisible(false);

    Parser1.setCaseSensitive(false);

    // Tab order follows the screen: id, password, save box, then the three buttons left to right.
    setTabOrder(edit_id, edit_pw);
    setTabOrder(edit_pw, chk_autosave);
    setTabOrder(chk_autosave, btn_login);
    setTabOrder(btn_login, btn_join);
    setTabOrder(btn_join, btn_exit);
    ui::PressButtonsOnEnter(this);
    ui::InstallHelpKey(this);

    FormCreate();
}

Tfrm_login::~Tfrm_login()
{
    m_jobs.reset(); // waits for a cancelled exchange to stop
    // If the window goes while disabled, the override cursor pushed by SetControlsEnabled(false)
    // is popped here, so the application's cursor stack stays balanced.
    if (m_busy)
        QApplication::restoreOverrideCursor();
}

void Tfrm_login::FormCreate()
{
    // The base address is kept apart from m_endpoint: btn_loginClick rebuilds the endpoint from it
    // with WithBaseUrl, and OpenServicePage puts it in front of page paths.
    MAIN_URL = m_endpoint.baseUrl;
}

void Tfrm_login::FormShow()
{
    {
        // The reader lives only for this block. Missing keys leave the save box unchecked and both
        // boxes empty.
        const conditions::IniFile ini(UserInfoPath());
        chk_autosave->setChecked(ini.readBool(QStringLiteral("data"), QStringLiteral("USER_AUTO"), false));
        edit_id->setText(ini.readString(QStringLiteral("info"), QStringLiteral("USER_ID"), QString()));
        edit_pw->setText(ini.readString(QStringLiteral("info"), QStringLiteral("USER_PW"), QString()));
    }
    // key_crc is recomputed from the program's own file at each show, and the three number lists
    // are emptied, so a session never starts with numbers left in the record.
    JCUST.key_crc = server::ProgramChecksum(session::ProgramFile());
    JCUST.fix_no.clear();
    JCUST.cool_no.clear();
    JCUST.best_no.clear();
    mess_panel->setScrolling(true);
}

void Tfrm_login::FormClose()
{
    conditions::IniFile ini(UserInfoPath());
    const bool save = chk_autosave->isChecked();
    ini.writeBool(QStringLiteral("data"), QStringLiteral("USER_AUTO"), save);
    // The id is always written. The password is written only while the save box is checked;
    // otherwise an empty string replaces any password saved before, so unchecking the box and
    // closing erases it.
    ini.writeString(QStringLiteral("info"), QStringLiteral("USER_ID"), edit_id->text());
    ini.writeString(QStringLiteral("info"), QStringLiteral("USER_PW"), save ? edit_pw->text() : QString());
    // A failure to write is not reported. The file may hold a password: owner only.
    ini.setOwnerOnly(true);
    // The permissions are narrowed again after a successful save, in addition to the owner-only
    // request.
    if (ini.save())
        QFile::setPermissions(ini.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

void Tfrm_login::done(int result)
{
    // The flag is cleared before the cancel, so a completion that still arrives sees
    // m_exchangeRunning false and returns without touching the window. SetControlsEnabled(true)
    // also restores the cursor. FormClose then saves before QDialog::done ends the modal loop.
    if (m_exchangeRunning) {
        // Closed while the request waits: it is cancelled and its answer ignored.
        m_exchangeRunning = false;
        m_jobs->cancelAll();
        SetControlsEnabled(true);
    }
    FormClose();
    QDialog::done(result);
}

void Tfrm_login::reject()
{
    // reject is routed through done so that the credentials are saved here too; the result is
    // mrCancel.
    done(mrCancel);
}

void Tfrm_login::btn_loginClick()
{
    // A second press while an exchange runs, by button or by Enter in the password box, is
    // ignored.
    if (m_exchangeRunning)
        return;
    // The cleaned text is written back, so the boxes show exactly what is sent and what FormClose
    // will save.
    const QString id = server::RemoveBlanks(edit_id->text());
    const QString pw = server::RemoveBlanks(edit_pw->text());
    edit_id->setText(id);
    edit_pw->setText(pw);
    // An empty id or password sends nothing; focus goes back to the id box.
    if (id.isEmpty() || pw.isEmpty()) {
        mess_panel->setText(server::StatusEnterIdAndPassword());
        edit_id->setFocus();
        return;
    }

    mess_panel->setText(server::StatusConnecting());
    SetControlsEnabled(false);

    struct Exchange {
        server::LoginExchangeResult result;
        TCUST_INFO rec;
    };
    // The flag is set before the job is queued, so a close that comes while it waits is seen by
    // done.
    m_exchangeRunning = true;
    // The worker captures only copies taken here on the GUI thread: the seam, the endpoint, id,
    // password and a snapshot of JCUST. The exchange fills the snapshot, and it reaches JCUST only
    // in FinishLogin.
    const LoginExchange seam = ExchangeSeam();
    const server::Endpoint endpoint = server::WithBaseUrl(m_endpoint, MAIN_URL);
    const TCUST_INFO rec = JCUST;
    m_jobs->run<Exchange>(
        [seam, endpoint, id, pw, rec](ui::JobQueue::Context& job) {
            Exchange e;
            e.rec = rec;
            server::TransferWatch watch;
            // The job's cancel flag feeds the transfer watch, so cancelAll from done can stop a
            // real transfer. A test seam is called without the watch.
            watch.cancel = job.cancelFlag();
            e.result = seam ? seam(endpoint, id, pw, e.rec) : server::RunLoginExchange(endpoint, id, pw, e.rec, watch);
            return e;
        },
        [this](Exchange&& e, std::exception_ptr error) {
            if (!m_exchangeRunning)
                return; // the window was closed meanwhile
            m_exchangeRunning = false;
            // An exception thrown in the job arrives here as error: the controls are reopened and
            // the exception reported, and JCUST keeps its old value.
            if (error) {
                SetControlsEnabled(true);
                ui::ReportException(this, QStringLiteral("btn_loginClick"), error, m_clock);
                return;
            }
            FinishLogin(e.result, e.rec);
        });
}

// The record is copied back whatever the outcome. Every outcome but LoggedIn reopens the controls
// and leaves the window open. NoAnswer keeps the previous answer lines, since only the other
// outcomes replace them. LoggedIn reopens the controls first, so the cursor is restored, then
// closes with mrYes.
void Tfrm_login::FinishLogin(const server::LoginExchangeResult& r, const TCUST_INFO& rec)
{
    JCUST = rec;
    if (!r.reason.isEmpty())
        ui::LogError(QStringLiteral("btn_loginClick"), r.reason, m_clock);
    if (r.outcome != server::LoginExchangeResult::Outcome::NoAnswer) {
        m_answerLines = r.lines;
        Memo1->setPlainText(m_answerLines.join(QLatin1Char('\n')));
    }
    switch (r.outcome) {
    case server::LoginExchangeResult::Outcome::NoAnswer:
        mess_panel->setText(server::ServerProblemText());
        SetControlsEnabled(true);
        edit_id->setFocus();
        return;
    case server::LoginExchangeResult::Outcome::EmptyAnswer:
        mess_panel->setText(server::ServerProblemText());
        SetControlsEnabled(true);
        return;
    case server::LoginExchangeResult::Outcome::ErrorAnswer:
        mess_panel->setText(r.statusText);
        ui::ShowMessage(this, server::LoginErrorMessage(r.errorKind), server::NoticeCaption(), ui::Icon::Warning);
        // For ApplyFirst, the site's base address is opened once the message box is dismissed.
        if (r.errorKind == server::LoginErrorKind::ApplyFirst)
            OpenServicePage(QString());
        SetControlsEnabled(true);
        edit_id->setFocus();
        return;
    case server::LoginExchangeResult::Outcome::LoggedIn:
        mess_panel->setText(r.statusText);
        SetControlsEnabled(true);
        done(mrYes);
        return;
    }
}

void Tfrm_login::btn_joinClick()
{
    OpenServicePage(QStringLiteral("/bbs/register.php"));
}

void Tfrm_login::btn_exitClick()
{
    done(mrNo);
}

void Tfrm_login::SetControlsEnabled(bool flag)
{
    // m_busy makes the cursor change happen once per state: for example false, false, true pushes
    // one override cursor and pops it once, leaving none.
    if (!flag && !m_busy) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        m_busy = true;
    } else if (flag && m_busy) {
        QApplication::restoreOverrideCursor();
        m_busy = false;
    }
    for (QWidget* w :
         {static_cast<QWidget*>(edit_id), static_cast<QWidget*>(edit_pw), static_cast<QWidget*>(chk_autosave),
          static_cast<QWidget*>(btn_join), static_cast<QWidget*>(btn_login), static_cast<QWidget*>(btn_exit)})
        w->setEnabled(flag);
}

void Tfrm_login::OpenServicePage(const QString& path)
{
    // The address is cut to 254 characters before it is opened and before it is shown in the
    // fallback message.
    const QString url = QString(MAIN_URL + path).left(254);
    if (OpenUrlSeam()) {
        OpenUrlSeam()(url);
        return;
    }
    // Without a browser nothing would happen at all: the address is shown to be copied.
    if (!QDesktopServices::openUrl(QUrl(url)))
        ui::ShowMessage(
            this,
            QStringLiteral("웹 브라우저를 열 수 없습니다.\n아래 주소를 복사해 브라우저에서 여세요.\n\n%1").arg(url),
            QStringLiteral("알림"), ui::Icon::Information);
}

void Tfrm_login::SetLoginExchangeForTests(LoginExchange exchange)
{
    ExchangeSeam() = std::move(exchange);
}

void Tfrm_login::SetOpenUrlHookForTests(std::function<void(const QString&)> hook)
{
    OpenUrlSeam() = std::move(hook);
}

bool Tfrm_login::edit_idKeyPress(int key)
{
    // Enter in the id box moves to the password box instead of logging in. Escape in either box
    // quits with mrNo. Returning true stops the edit from also getting the key.
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        edit_pw->setFocus();
        return true;
    }
    if (key == Qt::Key_Escape) {
        btn_exitClick();
        return true;
    }
    return false;
}

bool Tfrm_login::edit_pwKeyPress(int key)
{
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        btn_loginClick();
        return true;
    }
    if (key == Qt::Key_Escape) {
        btn_exitClick();
        return true;
    }
    return false;
}

void Tfrm_login::Image1MouseDown(const QPoint& globalPos)
{
    // The platform's own move is tried first. Only when that is unavailable does the window store
    // the pointer's offset from its frame corner and follow MouseMove itself. For example, a press
    // at (500,300) on a frame at (400,250) stores (100,50); a move to (520,310) puts the frame at
    // (420,260).
    if (windowHandle() && windowHandle()->startSystemMove())
        return;
    m_dragging = true;
    m_dragOffset = globalPos - frameGeometry().topLeft();
}

bool Tfrm_login::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && (watched == edit_id || watched == edit_pw)) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        return watched == edit_id ? edit_idKeyPress(key) : edit_pwKeyPress(key);
    }
    if (watched == Image1) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            Image1MouseDown(static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
            return true;
        case QEvent::MouseMove:
            if (m_dragging)
                move(static_cast<QMouseEvent*>(event)->globalPosition().toPoint() - m_dragOffset);
            // Without a fallback drag running, the move is passed on as not handled.
            return m_dragging;
        case QEvent::MouseButtonRelease:
            m_dragging = false;
            return true;
        default:
            break;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void Tfrm_login::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Shows that come from the window system are skipped, so centring and reloading the boxes
    // happen only when the window is shown by code.
    if (event->spontaneous())
        return;
    if (const QScreen* screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
    FormShow();
}

void Tfrm_login::keyPressEvent(QKeyEvent* event)
{
    // Keys the boxes do not take do nothing here: no default button, and Escape outside the
    // boxes does not close the window.
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
