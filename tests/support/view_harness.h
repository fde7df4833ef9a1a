#pragma once

// The real main window for the view and player tests, with what they share around it: the
// warnings it prints, its pictures and a way to find items in it. Header-only on purpose: it
// needs the QML side of the program (qiro_ui), which the shared test library does not link.

#include "app/my_app.h"
#include "services/settings_store.h"
#include "support/app_fixture.h"
#include "ui/ui_setup.h"

#include <QDir>
#include <QImage>
#include <QMutex>
#include <QMutexLocker>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QUrl>
#include <functional>
#include <memory>
#include <utility>

#ifndef QIRO_ARTEFACT_DIR
#error "view_harness.h is for the tests that are given QIRO_ARTEFACT_DIR"
#endif

namespace qiro::test {

// The folder `sub` under the test artefacts, made when missing.
inline QString artefactDir(const QString &sub)
{
    const QString dir = QStringLiteral(QIRO_ARTEFACT_DIR "/") + sub;
    QDir().mkpath(dir);
    return dir;
}

// Every warning, critical or fatal message printed while installed, except those the test's own
// filter says are not its business. Messages still reach the handler that was there before.
class WarningCollector
{
public:
    // True for a message the test does not judge.
    using Ignore = std::function<bool(const QString &message)>;

    WarningCollector() = default;
    WarningCollector(const WarningCollector &) = delete;
    WarningCollector &operator=(const WarningCollector &) = delete;
    ~WarningCollector() { uninstall(); }

    void install(Ignore ignore = {})
    {
        setIgnore(std::move(ignore));
        if (active() == this)
            return;
        active() = this;
        m_previous = qInstallMessageHandler(&WarningCollector::handle);
    }

    void uninstall()
    {
        if (active() != this)
            return;
        qInstallMessageHandler(m_previous);
        active() = nullptr;
        m_previous = nullptr;
    }

    void setIgnore(Ignore ignore)
    {
        QMutexLocker lock(&m_mutex);
        m_ignore = std::move(ignore);
    }

    void clear()
    {
        QMutexLocker lock(&m_mutex);
        m_warnings.clear();
    }

    // What was collected so far; the collector starts empty again.
    [[nodiscard]] QStringList take()
    {
        QMutexLocker lock(&m_mutex);
        return std::exchange(m_warnings, {});
    }

private:
    static WarningCollector *&active()
    {
        static WarningCollector *collector = nullptr;
        return collector;
    }

    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        WarningCollector *self = active();
        if (!self)
            return;
        if (type != QtDebugMsg && type != QtInfoMsg) {
            QMutexLocker lock(&self->m_mutex);
            if (!self->m_ignore || !self->m_ignore(message))
                self->m_warnings << message;
        }
        if (self->m_previous)
            self->m_previous(type, context, message);
    }

    QMutex m_mutex;
    Ignore m_ignore;
    QStringList m_warnings;
    QtMessageHandler m_previous = nullptr;
};

// The first item at or below `root`, depth first, for which `matches` holds.
inline QQuickItem *findItemIf(QQuickItem *root, const std::function<bool(QQuickItem *)> &matches)
{
    if (!root)
        return nullptr;
    if (matches(root))
        return root;
    for (QQuickItem *child : root->childItems()) {
        if (QQuickItem *found = findItemIf(child, matches))
            return found;
    }
    return nullptr;
}

// Every item at or below `root`, depth first, for which `matches` holds.
inline QList<QQuickItem *> findItemsIf(QQuickItem *root, const std::function<bool(QQuickItem *)> &matches)
{
    QList<QQuickItem *> found;
    const std::function<void(QQuickItem *)> visit = [&](QQuickItem *item) {
        if (!item)
            return;
        if (matches(item))
            found << item;
        for (QQuickItem *child : item->childItems())
            visit(child);
    };
    visit(root);
    return found;
}

// The first item below `root` whose QML type starts with `type` (when given) and whose object
// name is `name` (when given) and, for delegates, whose index is `index` (when not -1).
inline QQuickItem *findItem(QQuickItem *root, const char *type, const QString &name, int index = -1)
{
    return findItemIf(root, [&](QQuickItem *item) {
        const bool typeMatches = !type || QByteArray(item->metaObject()->className()).startsWith(type);
        const bool nameMatches = name.isEmpty() || item->objectName() == name;
        const bool indexMatches = index < 0 || item->property("index") == QVariant(index);
        return typeMatches && nameMatches && indexMatches;
    });
}

// The program's root object, its QML engine and its main window, shown off screen, as the
// program starts them. Pictures go to the artefact folder `artefactSub`.
class ViewHarness
{
public:
    explicit ViewHarness(QString artefactSub) : m_artefactSub(std::move(artefactSub)) {}
    ViewHarness(const ViewHarness &) = delete;
    ViewHarness &operator=(const ViewHarness &) = delete;
    ~ViewHarness() { reset(); }

    // Fresh settings in `language`, the introduction already seen.
    static void prepareSettings(const QString &language)
    {
        resetSettings();
        saveLang(language);
        saveSeen(true);
    }

    // Starts the program and shows its window at `size`; false (the test already failed) when
    // the window did not come up.
    bool openWindow(QSize size)
    {
        bool shown = false;
        load(size, shown);
        return shown;
    }

    // Both of the above.
    bool start(const QString &language, QSize size)
    {
        prepareSettings(language);
        return openWindow(size);
    }

    // Saves what the window shows as `name`.png.
    void shoot(const QString &name)
    {
        reportMarkup();
        const QImage image = m_window->grabWindow();
        QVERIFY(!image.isNull());
        QVERIFY(image.save(artefactDir(m_artefactSub) + QLatin1Char('/') + name + QStringLiteral(".png")));
    }

    // Every text drawn by the program's own views is plain text: a text of the service or the
    // student that held markup would otherwise fetch pictures or draw what it likes. A view
    // that lets one through is reported as a warning, which fails the test.
    void reportMarkup() const
    {
        const QList<QQuickItem *> texts = findItemsIf(m_window->contentItem(), [](QQuickItem *item) {
            if (!item->inherits("QQuickText") || item->property("textFormat").toInt() == 0 /* PlainText */)
                return false;
            const QQmlContext *context = qmlContext(item);
            return context && context->baseUrl().toString().startsWith(QLatin1String("qrc:/qiro/"));
        });
        for (const QQuickItem *text : texts)
            qWarning("a text that is not plain text in %s: \"%s\"",
                     qPrintable(qmlContext(text)->baseUrl().toString()),
                     qPrintable(text->property("text").toString()));
    }

    // The engine first: its views hold on to the root object.
    void reset()
    {
        m_window = nullptr;
        m_engine.reset();
        m_app.reset();
    }

    [[nodiscard]] MyApp *app() const { return m_app.get(); }
    [[nodiscard]] QQmlApplicationEngine *engine() const { return m_engine.get(); }
    [[nodiscard]] QQuickWindow *window() const { return m_window; }

private:
    void load(QSize size, bool &shown)
    {
        reset();
        m_app = std::make_unique<MyApp>();
        m_app->initLanguageTranslation();
        m_engine = std::make_unique<QQmlApplicationEngine>();
        ui::prepareEngine(*m_engine, *m_app);
        m_engine->load(QUrl(QString::fromLatin1(ui::appWindowUrl())));
        QVERIFY(!m_engine->rootObjects().isEmpty());
        m_window = qobject_cast<QQuickWindow *>(m_engine->rootObjects().first());
        QVERIFY(m_window);
        m_window->resize(size);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
        shown = true;
    }

    QString m_artefactSub;
    std::unique_ptr<MyApp> m_app;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    QQuickWindow *m_window = nullptr;
};

} // namespace qiro::test
