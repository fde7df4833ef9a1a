#pragma once

#include "app/navigator.h"
#include "app/routes.h"
#include "language/locale.h"
#include "language/localization_delegates.h"
#include "model/record_lists.h"
#include "platform/link_stream.h"
#include "player/lesson_player.h"
#include "utilities/qiro_app_theme.h"
#include "utilities/services.h"

#include <QObject>
#include <QPointer>
#include <memory>
#include <optional>

namespace qiro {

// The application root: theme, language and its text providers, the navigator and the record
// lists that the screens share. Screens receive it when they are made.
class MyApp : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString languageCode READ languageCode NOTIFY languageChanged)
    Q_PROPERTY(bool rightToLeft READ rightToLeft NOTIFY languageChanged)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(qiro::ThemeData *theme READ theme CONSTANT)
    Q_PROPERTY(qiro::Navigator *navigator READ navigator CONSTANT)

public:
    // A root on the current services.
    explicit MyApp(QObject *parent = nullptr);
    // A root that owns `services` (made current before this is called) and ends them with itself.
    explicit MyApp(std::unique_ptr<Services> services, QObject *parent = nullptr);
    ~MyApp() override;

    // The root is created: a fresh override provider, then the stored language (not awaited),
    // then the first build, which shows the splash screen.
    void start();

    // Reads the stored language, storing "ar" first when none is stored, and applies it.
    void initLanguageTranslation();
    // Binds the override provider to `locale` and rebuilds.
    void onLocaleChange(const Locale &locale);

    [[nodiscard]] QString languageCode() const { return m_languageCode.value_or(QString()); }
    [[nodiscard]] bool rightToLeft() const { return m_rightToLeft; }
    [[nodiscard]] QString title() const { return QStringLiteral("My Application"); }
    [[nodiscard]] ThemeData *theme() { return &m_theme; }
    [[nodiscard]] Navigator *navigator() { return &m_navigator; }
    [[nodiscard]] RecordLists &records() { return m_records; }
    [[nodiscard]] Services &services() const { return *m_services; }
    // Where the screens lead (filled at start-up, or by a test).
    [[nodiscard]] Routes &routes() const { return m_services->get<Routes>(); }

    // How lesson screens make their player; a silent one until a factory is set.
    void setLessonPlayers(LessonPlayer::Factory factory);
    [[nodiscard]] LessonPlayer *makeLessonPlayer(QObject *parent) const;

    // The stream of "qiro:" links, where the platform offers one (not owned).
    void setLinkStream(LinkStream *links) { m_links = links; }
    [[nodiscard]] LinkStream *linkStream() const { return m_links; }

    // The locale the texts are in: the stored language when a provider supports it, else the
    // first supported one.
    [[nodiscard]] Locale effectiveLocale() const;

Q_SIGNALS:
    void languageChanged();

private:
    // Chooses the first provider that supports the locale and loads the table when needed.
    void rebuild();

    // First, so it goes last: everything below may still read it on its way out.
    std::unique_ptr<Services> m_ownedServices;
    Services *m_services;
    ThemeData m_theme;
    Navigator m_navigator;
    RecordLists m_records;

    std::unique_ptr<SpecificLocalizationDelegate> m_override;
    TranslationsDelegate m_translationsDelegate;
    const LocalizationDelegate *m_loadedBy = nullptr;
    std::optional<Locale> m_loadedLocale;
    std::optional<QString> m_languageCode;
    bool m_rightToLeft = false;
    QPointer<LinkStream> m_links;
};

} // namespace qiro
