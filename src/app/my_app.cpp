/*
 * Brings up the language, its texts and the first screen, and supplies lesson screens with a
 * player. start() leads through initLanguageTranslation() to the onLocaleChanged hook, which
 * replaces the override provider and calls rebuild(). That picks provider and locale, loads the
 * texts if needed, sets the layout direction and emits languageChanged() last, so bindings read
 * the finished state.
 */
#include "app/my_app.h"

#include "language/application.h"
#include "platform/link_stream.h"
#include "screens/splash.h"
#include "services/settings_store.h"

#include <QGuiApplication>

namespace qiro {

namespace {
// A type private to this source file, so other code reaches the stored factory only through
// setLessonPlayers() and makeLessonPlayer().
struct LessonPlayers
{
    LessonPlayer::Factory make;
};
} // namespace

MyApp::MyApp(QObject *parent) : MyApp(nullptr, parent) {}

// The choice tests the member, not the parameter, which has been moved from by then. This relies
// on m_ownedServices being declared before m_services.
MyApp::MyApp(std::unique_ptr<Services> services, QObject *parent)
    : QObject(parent), m_ownedServices(std::move(services)),
      m_services(m_ownedServices ? m_ownedServices.get() : &Services::current())
{
    CourseAppTheme::buildLightTheme(m_theme);
}

MyApp::~MyApp()
{
    // The hook captures this object, so it must not outlive it.
    APPLIC().onLocaleChanged = nullptr;
}

void MyApp::start()
{
    m_override = std::make_unique<SpecificLocalizationDelegate>();
    // The store answers from memory, so the language is known before the first frame and the
    // texts are loaded once, in the right language.
    initLanguageTranslation();
    if (!m_loadedBy)
        rebuild();
    m_navigator.push(new Splash(*this), QStringLiteral("splash"));
}

void MyApp::initLanguageTranslation()
{
    if (!checkLang())
        saveLang(QStringLiteral("ar"));
    // Both the hook and m_languageCode must be set before the call below, which runs rebuild() at
    // once, and rebuild() reads the code.
    APPLIC().onLocaleChanged = [this](const Locale &locale) { onLocaleChange(locale); };
    m_languageCode = getLang();
    APPLIC().onLocaleChanged(Locale{m_languageCode.value_or(QString()), QString()});
}

void MyApp::onLocaleChange(const Locale &locale)
{
    m_override = std::make_unique<SpecificLocalizationDelegate>(locale);
    rebuild();
}

Locale MyApp::effectiveLocale() const
{
    return m_loadedLocale.value_or(APPLIC().supportedLocales().constFirst());
}

void MyApp::rebuild()
{
    // Until the stored language is known the locale matches no provider, and the first
    // supported locale is in effect.
    Locale effective = APPLIC().supportedLocales().constFirst();
    // The override provider is preferred when it supports the stored language. If neither provider
    // does, the built-in one loads the first supported locale.
    const LocalizationDelegate *provider = &m_translationsDelegate;
    if (m_languageCode) {
        const Locale stored{*m_languageCode, QString()};
        if (m_override && m_override->isSupported(stored)) {
            provider = m_override.get();
            effective = stored;
        } else if (m_translationsDelegate.isSupported(stored)) {
            effective = stored;
        }
    }
    // Rebuilding with the same provider and locale keeps the loaded texts, unless the provider
    // asks for a reload.
    if (provider != m_loadedBy || provider->shouldReload() || m_loadedLocale != effective) {
        provider->load(effective);
        m_loadedBy = provider;
        m_loadedLocale = effective;
    }

    m_rightToLeft = effective.canonicalLanguageCode() == QStringLiteral("ar");
    // Without a GUI application the cast gives null, and only m_rightToLeft records the direction.
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        QGuiApplication::setLayoutDirection(m_rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
    Q_EMIT languageChanged();
}

void MyApp::setLessonPlayers(LessonPlayer::Factory factory)
{
    m_services->get<LessonPlayers>().make = std::move(factory);
}

LessonPlayer *MyApp::makeLessonPlayer(QObject *parent) const
{
    // An unset factory and one that returns null both end at the silent player.
    if (const LessonPlayer::Factory &make = m_services->get<LessonPlayers>().make) {
        if (LessonPlayer *player = make(parent))
            return player;
    }
    return LessonPlayer::silent(parent);
}

} // namespace qiro
