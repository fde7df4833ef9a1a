#pragma once

// The real main window for the view and player tests, with what they share around it: the
// warnings it prints, its pictures and a way to find items in it. Header-only on purpose: it
// needs the QML side of the program (qiro_ui), which the shared test library does not link.

#include "app/my_app.h"
#include "services/settings_store.h"
#include "support/app_fixture.h"
#include "ui/screen_reader.h"
#include "ui/ui_setup.h"

#include <QAccessible>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaMethod>
#include <QMutex>
#include <QMutexLocker>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQmlIncubationController>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSet>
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

// What a screen reader calls `item` (empty for none).
inline QString accessibleName(QQuickItem *item)
{
    QAccessibleInterface *node = item ? QAccessible::queryAccessibleInterface(item) : nullptr;
    return node ? node->text(QAccessible::Name) : QString();
}

// Whether `item` belongs to the route on top of the window's stack (an item of no route, as in a
// window of a test's own, lies on no route below).
inline bool onTopRoute(const QQuickItem *item)
{
    if (!item)
        return false;
    for (; item; item = item->parentItem()) {
        if (QByteArray(item->metaObject()->className()).startsWith("RouteHost"))
            return item->property("isTop").toBool();
    }
    return true;
}

// What a student who presses `key` `count` times in `window` hears after each press: the name of
// the item that then has the keyboard's focus; one of a route below the top comes back as
// "below: " and its name, so that a test sees the leak.
inline QStringList pressAndHear(QQuickWindow *window, Qt::Key key, int count,
                                Qt::KeyboardModifiers modifiers = {})
{
    QStringList heard;
    for (int i = 0; i < count; ++i) {
        QTest::keyClick(window, key, modifiers);
        QQuickItem *item = window->activeFocusItem();
        const QString name = accessibleName(item);
        heard << (item && !onTopRoute(item) ? QStringLiteral("below: ") + name : name);
    }
    return heard;
}

// What the views asked to be read out at once, by the names a screen reader hears, while a test
// listens.
struct AlertListener
{
    QStringList heard;
    QMetaObject::Connection connection;
    AlertListener()
    {
        connection = QObject::connect(&ui::ScreenReader::instance(), &ui::ScreenReader::announced,
                                      [this](QQuickItem *item) { heard << accessibleName(item); });
    }
    ~AlertListener() { QObject::disconnect(connection); }
    AlertListener(const AlertListener &) = delete;
    AlertListener &operator=(const AlertListener &) = delete;
};

// Whether the keyboard's focus shows: a FocusRing shown in the item that has it, or around the
// focus scope that holds it (a document whose text selection takes the key events).
inline bool focusRingShown(QQuickWindow *window)
{
    const auto isShownRing = [](const QQuickItem *ring) {
        return QByteArray(ring->metaObject()->className()).startsWith("FocusRing") && ring->isVisible();
    };
    QQuickItem *item = window->activeFocusItem();
    if (!item)
        return false;
    if (findItemIf(item, [&](QQuickItem *ring) { return ring != item && isShownRing(ring); }))
        return true;
    for (QQuickItem *up = item->parentItem(); up; up = up->parentItem()) {
        if (!up->hasActiveFocus())
            continue;
        for (const QQuickItem *child : up->childItems()) {
            if (isShownRing(child) && child->property("target").value<QQuickItem *>() == up)
                return true;
        }
    }
    return false;
}

// What a screen reader finds in the window, judged as a student who cannot see the screen needs
// it: every item one can act on says what it is and what it does, in the language of the
// window, and does on the reader's press what a click does. Each fault is one line.
class AccessibilityAudit
{
public:
    explicit AccessibilityAudit(QString language) : m_language(std::move(language))
    {
        // The texts of the other language: a name among them (and not also one of ours) is a
        // text the window forgot to translate.
        const QString other = m_language == QLatin1String("ar") ? QStringLiteral("en") : QStringLiteral("ar");
        const QJsonObject ours = readTexts(m_language);
        const QJsonObject theirs = readTexts(other);
        QSet<QString> oursValues;
        for (auto it = ours.begin(); it != ours.end(); ++it)
            oursValues.insert(it.value().toString());
        for (auto it = theirs.begin(); it != theirs.end(); ++it) {
            const QString text = it.value().toString();
            if (!text.isEmpty() && !oursValues.contains(text))
                m_foreign.insert(text);
        }
    }

    [[nodiscard]] QStringList run(QQuickWindow *window) const
    {
        QStringList faults;
        // Off screen, no platform bridge keeps accessibility on; turning it on now makes every
        // control there is fill in its name and role, as it does for a real screen reader.
        QAccessible::setActive(true);
        // What the reader finds, by item: its role, and what it says.
        QHash<const QObject *, Heard> heard;
        const std::function<void(QAccessibleInterface *, int)> visit = [&](QAccessibleInterface *node,
                                                                           int depth) {
            if (!node || !node->isValid() || depth > 200)
                return;
            const QAccessible::State state = node->state();
            if (state.invisible)
                return;
            // QIRO_AUDIT_DUMP=1 prints what the reader finds, one line per item, for whoever
            // looks into a fault.
            if (qEnvironmentVariableIsSet("QIRO_AUDIT_DUMP"))
                qInfo("%s%d \"%s\" [%s] %s%s%s", qPrintable(QString(depth, QLatin1Char(' '))),
                      int(node->role()), qPrintable(node->text(QAccessible::Name)),
                      qPrintable(node->text(QAccessible::Description)), state.focusable ? "focusable " : "",
                      state.checked ? "checked " : "", state.selected ? "selected" : "");
            judge(node, faults);
            if (node->object())
                heard.insert(node->object(),
                             Heard{node->role(), node->text(QAccessible::Name) + QLatin1Char('\n') +
                                                     node->text(QAccessible::Description)});
            for (int i = 0; i < node->childCount(); ++i)
                visit(node->child(i), depth + 1);
        };
        visit(QAccessible::queryAccessibleInterface(window), 0);
        unheardTexts(window->contentItem(), heard, faults);
        clickablesWithoutRole(window->contentItem(), faults);
        hiddenTabPages(window->contentItem(), faults);
        unnamedSpinners(window->contentItem(), heard, faults);
        routes(window->contentItem(), faults);
        return faults;
    }

    [[nodiscard]] static bool isInteractive(QAccessible::Role role)
    {
        switch (role) {
        case QAccessible::Button:
        case QAccessible::CheckBox:
        case QAccessible::RadioButton:
        case QAccessible::PageTab:
        case QAccessible::ComboBox:
        case QAccessible::EditableText:
        case QAccessible::Slider:
        case QAccessible::SpinBox:
        case QAccessible::MenuItem:
        case QAccessible::Link:
        case QAccessible::ButtonMenu:
        case QAccessible::ButtonDropDown:
        case QAccessible::ListItem:
            return true;
        default:
            return false;
        }
    }

private:
    static QJsonObject readTexts(const QString &language)
    {
        QFile file(QStringLiteral(":/assets/locale/i18n_%1.json").arg(language));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QJsonDocument::fromJson(file.readAll()).object();
    }

    // The view a QML object comes from, as its path in the program (screens/AllCoursePage.qml), so
    // that a test can tell whose view it is.
    static QString viewOf(const QObject *object)
    {
        const QQmlContext *context = object ? qmlContext(object) : nullptr;
        if (!context)
            return QStringLiteral("?");
        const QString url = context->baseUrl().toString();
        const QLatin1String ours("qrc:/qiro/Qiro/");
        return url.startsWith(ours) ? url.mid(ours.size()) : context->baseUrl().fileName();
    }

    static QString where(QAccessibleInterface *node)
    {
        QObject *object = node->object();
        QString place = viewOf(object);
        if (auto *item = qobject_cast<QQuickItem *>(object)) {
            const QPointF at = item->mapToScene(QPointF(0, 0));
            place += QStringLiteral(" at %1,%2").arg(qRound(at.x())).arg(qRound(at.y()));
        }
        return place;
    }

    void judge(QAccessibleInterface *node, QStringList &faults) const
    {
        const QAccessible::Role role = node->role();
        const QString name = node->text(QAccessible::Name).trimmed();
        const QString roleName = QString::number(int(role));
        if (isInteractive(role) && name.isEmpty() && role != QAccessible::EditableText) {
            faults << QStringLiteral("unnamed item (role %1) in %2").arg(roleName, where(node));
            return;
        }
        if ((role == QAccessible::StaticText || role == QAccessible::AlertMessage ||
             role == QAccessible::Dialog || role == QAccessible::ProgressBar) &&
            name.isEmpty()) {
            faults << QStringLiteral("a text or message a reader hears as nothing (role %1) in %2")
                          .arg(roleName, where(node));
            return;
        }
        if (role == QAccessible::EditableText && name.isEmpty() &&
            node->text(QAccessible::Description).trimmed().isEmpty()) {
            faults << QStringLiteral("unnamed field in %1").arg(where(node));
            return;
        }
        if (onlyGlyphs(name)) {
            faults << QStringLiteral("an icon's glyph is read as a text (role %1), in %2")
                          .arg(roleName, where(node));
            return;
        }
        if (!name.isEmpty() && m_foreign.contains(name))
            faults << QStringLiteral("\"%1\" is not in the window's language, in %2").arg(name, where(node));
        if (isInteractive(role) && role != QAccessible::MenuItem && !node->state().disabled &&
            !reachableByKeyboard(node))
            faults << QStringLiteral("\"%1\" (role %2) cannot be reached with the keyboard, in %3")
                          .arg(name, roleName, where(node));
        if (role == QAccessible::PageTab && node->object() && node->object()->property("checked").toBool() &&
            !node->state().selected)
            faults << QStringLiteral("the shown tab \"%1\" is not selected for a screen reader, in %2")
                          .arg(name, where(node));
        if (role == QAccessible::Button || role == QAccessible::PageTab || role == QAccessible::CheckBox ||
            role == QAccessible::RadioButton || role == QAccessible::MenuItem ||
            role == QAccessible::ListItem || role == QAccessible::Link) {
            if (!pressReachesTheItem(node))
                faults << QStringLiteral("\"%1\" (role %2) does nothing on the reader's press, in %3")
                              .arg(name, roleName, where(node));
        }
    }

    // A name made of nothing but icon-font glyphs (the private use area): a reader spells out a
    // code point where the student needs what the icon means.
    static bool onlyGlyphs(const QString &name)
    {
        bool glyph = false;
        for (const QChar c : name) {
            if (c.isSpace())
                continue;
            if (c.unicode() < 0xE000 || c.unicode() > 0xF8FF)
                return false;
            glyph = true;
        }
        return glyph;
    }

    // Tab reaches the item itself, or the list or grid whose rows the arrow keys then move
    // through (a view that Tab reaches through another item says it takes the focus); the entries
    // of a menu or a pop-up list move with the arrows once it is open.
    static bool reachableByKeyboard(QAccessibleInterface *node)
    {
        auto *item = qobject_cast<QQuickItem *>(node->object());
        if (!item || item->activeFocusOnTab())
            return true;
        for (QQuickItem *up = item->parentItem(); up; up = up->parentItem()) {
            if (up->inherits("QQuickPopupItem"))
                return true;
            if (up->inherits("QQuickItemView")) {
                QAccessibleInterface *view = QAccessible::queryAccessibleInterface(up);
                return up->activeFocusOnTab() || (view && view->state().focusable);
            }
        }
        return false;
    }

    // This Qt's own buttons announce a press action that does nothing; only a handler of the
    // item's Accessible.pressAction (or toggleAction) makes the reader's press act.
    static bool pressReachesTheItem(QAccessibleInterface *node)
    {
        QObject *object = node->object();
        if (!object)
            return false;
        for (QObject *child : object->children()) {
            if (!child->inherits("QQuickAccessibleAttached"))
                continue;
            for (const char *signal : {"pressAction()", "toggleAction()"}) {
                const int index = child->metaObject()->indexOfSignal(signal);
                if (index >= 0 && connectedTo(child, child->metaObject()->method(index)))
                    return true;
            }
        }
        return false;
    }

    static bool connectedTo(QObject *object, const QMetaMethod &signal)
    {
        // isSignalConnected() is for the object itself; a subclass that only reads it is enough.
        struct Reader : QObject
        {
            static bool connected(QObject *o, const QMetaMethod &m)
            {
                return static_cast<Reader *>(o)->isSignalConnected(m);
            }
        };
        return Reader::connected(object, signal);
    }

    // A MouseArea or TapHandler of the program's views that takes clicks must sit in an item a
    // screen reader can find and press: itself or one of its ancestors has an interactive role.
    static void clickablesWithoutRole(QQuickItem *root, QStringList &faults)
    {
        const std::function<void(QQuickItem *)> visit = [&](QQuickItem *item) {
            if (!item || !item->isVisible() || !item->isEnabled())
                return;
            const QQmlContext *context = qmlContext(item);
            const bool ours =
                context && context->baseUrl().toString().startsWith(QLatin1String("qrc:/qiro/"));
            if (ours && item->inherits("QQuickMouseArea") &&
                (item->property("acceptedButtons").toInt() & Qt::LeftButton) && !ignored(item)) {
                bool reachable = false;
                for (QQuickItem *up = item; up && !reachable; up = up->parentItem()) {
                    QAccessibleInterface *node = QAccessible::queryAccessibleInterface(up);
                    reachable = node && isInteractive(node->role()) && !ignored(up);
                }
                if (!reachable)
                    faults << QStringLiteral("a clickable area no screen reader can find, in %1 at %2,%3")
                                  .arg(viewOf(item))
                                  .arg(qRound(item->mapToScene(QPointF(0, 0)).x()))
                                  .arg(qRound(item->mapToScene(QPointF(0, 0)).y()));
            }
            for (QQuickItem *child : item->childItems())
                visit(child);
        };
        visit(root);
    }

    // The pages of a tab view that are not shown lie beside the window, out of sight but not out
    // of reach: a screen reader (and Tab) would wander into them.
    static void hiddenTabPages(QQuickItem *root, QStringList &faults)
    {
        for (QQuickItem *view : findItemsIf(root, [](QQuickItem *item) {
                 return item->isVisible() && item->inherits("QQuickSwipeView");
             })) {
            const QVariant current = view->property("currentItem");
            for (QQuickItem *page : view->property("contentChildren").value<QList<QQuickItem *>>()) {
                if (page && page != current.value<QQuickItem *>() && page->isVisible() && !ignored(page))
                    faults << QStringLiteral("a tab page that is not shown is still exposed, in %1")
                                  .arg(viewOf(page));
            }
        }
    }

    struct Heard
    {
        QAccessible::Role role = QAccessible::NoRole;
        QString says;
    };

    // Every text the program's views show is heard: by itself, as the label of the control it
    // sits in, or as (part of) what an enclosing item says (a dialog or an alert named by it);
    // a decoration says so by being ignored. This Qt hands a plain Text to no screen reader.
    static void unheardTexts(QQuickItem *root, const QHash<const QObject *, Heard> &heard,
                             QStringList &faults)
    {
        for (QQuickItem *text : findItemsIf(root, [](QQuickItem *item) {
                 if (!item->isVisible() || !item->inherits("QQuickText") || item->opacity() <= 0)
                     return false;
                 const QQmlContext *context = qmlContext(item);
                 return context && context->baseUrl().toString().startsWith(QLatin1String("qrc:/qiro/"));
             })) {
            const QString shown = text->property("text").toString().trimmed();
            if (shown.isEmpty() || ignored(text))
                continue;
            bool found = false;
            for (const QQuickItem *up = text; up && !found; up = up->parentItem()) {
                const auto it = heard.constFind(up);
                if (it == heard.cend())
                    continue;
                found = (up == text && !it->says.trimmed().isEmpty()) || isInteractive(it->role) ||
                        it->says.contains(shown);
            }
            if (!found)
                faults << QStringLiteral("the text \"%1\" is shown but no screen reader hears it, in %2")
                              .arg(shown.left(40), viewOf(text));
        }
    }

    // A spinner says that the student has to wait: a progress bar with a name, itself or (for one
    // that keeps out of the reader's way) the item it sits in.
    static void unnamedSpinners(QQuickItem *root, const QHash<const QObject *, Heard> &heard,
                                QStringList &faults)
    {
        for (QQuickItem *busy : findItemsIf(root, [](QQuickItem *item) {
                 return item->isVisible() && item->inherits("QQuickBusyIndicator") &&
                        item->property("running").toBool();
             })) {
            const QQuickItem *speaker = busy;
            if (ignored(busy)) {
                speaker = busy->parentItem();
                while (speaker && !heard.contains(speaker))
                    speaker = speaker->parentItem();
            }
            const auto it = speaker ? heard.constFind(speaker) : heard.cend();
            if (it == heard.cend() || it->role != QAccessible::ProgressBar || it->says.trimmed().isEmpty())
                faults << QStringLiteral("a spinner that is no named progress bar (role %1), in %2")
                              .arg(it == heard.cend() ? -1 : int(it->role))
                              .arg(viewOf(busy));
        }
    }

    // Each route of the window's stack: a modal one is heard as a dialog with a name, and only the
    // top one takes input.
    static void routes(QQuickItem *root, QStringList &faults)
    {
        for (QQuickItem *host : findItemsIf(root, [](QQuickItem *item) {
                 return item->isVisible() &&
                        QByteArray(item->metaObject()->className()).startsWith("RouteHost");
             })) {
            QQuickItem *loader =
                findItemIf(host, [](QQuickItem *item) { return item->inherits("QQuickLoader"); });
            auto *view = loader ? loader->property("item").value<QQuickItem *>() : nullptr;
            if (!view)
                continue;
            if (!host->property("isTop").toBool() && host->isEnabled())
                faults << QStringLiteral("a route below the top takes input, in %1").arg(viewOf(view));
            if (host->property("isPage").toBool())
                continue;
            QAccessibleInterface *node = QAccessible::queryAccessibleInterface(view);
            if (!node || node->role() != QAccessible::Dialog ||
                node->text(QAccessible::Name).trimmed().isEmpty())
                faults << QStringLiteral("a dialog a screen reader does not hear as a named dialog, in %1")
                              .arg(viewOf(view));
        }
    }

    static bool ignored(QQuickItem *item)
    {
        for (QObject *child : item->children()) {
            if (child->inherits("QQuickAccessibleAttached"))
                return child->property("ignored").toBool();
        }
        return false;
    }

    QString m_language;
    QSet<QString> m_foreign;
};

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
        reportAccessibility();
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

    // Every fault a screen reader would meet in what the window shows now, as a warning (which
    // fails the test).
    void reportAccessibility() const
    {
        const AccessibilityAudit audit(getLang().value_or(QStringLiteral("ar")));
        for (const QString &fault : audit.run(m_window))
            qWarning("accessibility: %s", qPrintable(fault));
    }

    // The engine first: its views hold on to the root object.
    void reset()
    {
        m_window = nullptr;
        // A view still being made asynchronously when the engine goes makes Qt warn: it is made
        // to its end first.
        if (m_engine) {
            if (QQmlIncubationController *incubation = m_engine->incubationController()) {
                for (int round = 0; round < 200 && incubation->incubatingObjectCount() > 0; ++round)
                    incubation->incubateFor(25);
            }
        }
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
