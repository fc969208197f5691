#include "desktop.h"

#include <QApplication>
#include <QFileInfo>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QLibraryInfo>
#include <QLocale>
#include <QPushButton>
#include <QStyle>
#include <QStyleFactory>
#include <QToolButton>
#include <QTranslator>

namespace ui {

QString GulimCheFamily()
{
    return QStringLiteral("굴림체");
}

QString GulimFamily()
{
    return QStringLiteral("굴림");
}

QString TahomaFamily()
{
    return QStringLiteral("Tahoma");
}

QFont GulimCheFont(int pixelSize, bool bold)
{
    QFont font(GulimCheFamily());
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

QFont TahomaFont(int pixelSize)
{
    QFont font(TahomaFamily());
    font.setPixelSize(pixelSize);
    return font;
}

QStringList FallbackFamilies(const QString& family)
{
    // NanumGothic before Baekmuk Gulim: Baekmuk's 12-pixel glyphs are old bitmaps in which 8 and 6
    // are hard to tell apart. Neither has the dotted zero of the coding fonts.
    if (family == GulimCheFamily())
        return {QStringLiteral("GulimChe"),    GulimCheFamily(),
                QStringLiteral("Gulim"),       GulimFamily(),
                QStringLiteral("NanumGothic"), QStringLiteral("Baekmuk Gulim")};
    if (family == GulimFamily())
        return {QStringLiteral("Gulim"), QStringLiteral("NanumGothic"), QStringLiteral("Baekmuk Gulim")};
    if (family == TahomaFamily())
        return {QStringLiteral("DejaVu Sans"), QStringLiteral("Liberation Sans")};
    return {};
}

QStringList TahomaFontFiles()
{
    return {QStringLiteral("/usr/share/wine/fonts/tahoma.ttf"), QStringLiteral("/usr/share/wine/fonts/tahomabd.ttf")};
}

bool InstallKoreanQtTranslation(QCoreApplication& app)
{
    auto* translator = new QTranslator(&app);
    if (!translator->load(QLocale(QLocale::Korean, QLocale::SouthKorea), QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}

namespace {

void MapDesignFonts()
{
    // fonts-wine keeps its fonts outside fontconfig's folders: they are added for this program only.
    if (!QFontDatabase::hasFamily(TahomaFamily()))
        for (const QString& file : TahomaFontFiles())
            if (QFileInfo::exists(file))
                QFontDatabase::addApplicationFont(file);
    for (const QString& family : {GulimCheFamily(), GulimFamily(), TahomaFamily()})
        QFont::insertSubstitutions(family, FallbackFamilies(family));
}

class EnterClicksButton : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
            return false;
        if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
            return false;
        auto* button = qobject_cast<QAbstractButton*>(watched);
        if (!button || !button->isEnabled() || !button->isVisible())
            return false;
        if (!key->isAutoRepeat()) // holding Enter presses once
            button->click();
        return true;
    }
};

} // namespace

void PrepareApplication(QApplication& app)
{
    InstallKoreanQtTranslation(app);
    QLocale::setDefault(QLocale(QLocale::Korean, QLocale::SouthKorea));
    // The windows' colours are designed for a light face: a dark desktop theme must not repaint them.
    if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion"))) {
        QApplication::setStyle(fusion);
        QApplication::setPalette(fusion->standardPalette());
    }
    MapDesignFonts();
    QFont font(GulimFamily());
    font.setPixelSize(12);
    QApplication::setFont(font);
}

void PressButtonsOnEnter(QWidget* root)
{
    auto* filter = new EnterClicksButton(root);
    for (QAbstractButton* button : root->findChildren<QAbstractButton*>())
        if (qobject_cast<QPushButton*>(button) || qobject_cast<QToolButton*>(button))
            button->installEventFilter(filter);
}

} // namespace ui
