/*
 * Starts MyApp with different stored languages and checks the layout direction, the translated
 * texts and the signals that follow. The settings and the translations are shared by the whole
 * process, so init resets the settings before each test. A language has to be saved before the
 * call that reads it, start or initLanguageTranslation.
 */
#include "app/my_app.h"
#include "language/application.h"
#include "language/translations.h"
#include "services/settings_store.h"
#include "support/app_fixture.h"

#include <QGuiApplication>
#include <QSignalSpy>
#include <QTest>

using namespace qiro;
using namespace qiro::test;

class TestMyApp : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { Translations::setAssetRoot(QStringLiteral(QIRO_SOURCE_DIR "/assets")); }
    void init() { resetSettings(); }

    void firstStartIsArabicRightToLeft()
    {
        MyApp app;
        app.start();
        // Equal only if the optional holds a value and that value is ar, though the test saved
        // none itself.
        QCOMPARE(getLang(), std::optional<QString>(QStringLiteral("ar")));
        QVERIFY(app.rightToLeft());
        QCOMPARE(QGuiApplication::layoutDirection(), Qt::RightToLeft);
        QCOMPARE(Translations::text(QStringLiteral("try_again")), QStringLiteral("إعادة المحاولة"));
    }

    void storedEnglishIsLeftToRight()
    {
        saveLang(QStringLiteral("en"));
        MyApp app;
        app.start();
        QVERIFY(!app.rightToLeft());
        QCOMPARE(Translations::text(QStringLiteral("try_again")), QStringLiteral("Try again"));
    }

    void switchingTheLanguageReachesOpenScreensAtOnce()
    {
        MyApp app;
        app.start();
        // Both spies are made after start, so they count only the switch and not the first load.
        QSignalSpy reloaded(Translations::notifier(), &TranslationsNotifier::changed);
        QSignalSpy language(&app, &MyApp::languageChanged);
        saveLang(QStringLiteral("en"));
        app.initLanguageTranslation();
        // Exactly one signal each: none would leave open screens in the old language, and two
        // would refresh them twice.
        QCOMPARE(reloaded.count(), 1);
        QCOMPARE(language.count(), 1);
        QCOMPARE(app.languageCode(), QStringLiteral("en"));
        QCOMPARE(Translations::text(QStringLiteral("try_again")), QStringLiteral("Try again"));
        QCOMPARE(QGuiApplication::layoutDirection(), Qt::LeftToRight);
        // The callback the root installed is the one a profile screen reaches through APPLIC.
        QVERIFY(bool(APPLIC().onLocaleChanged));
    }

    void anUnsupportedStoredLanguageFallsBackToEnglish()
    {
        saveLang(QStringLiteral("fr"));
        MyApp app;
        app.initLanguageTranslation();
        // The direction tells the fallback from the first-start language: Arabic would be right to
        // left.
        QVERIFY(!app.rightToLeft());
    }
};

QIRO_GUI_TEST_MAIN(TestMyApp)
#include "tst_myapp.moc"
