#pragma once

#include "language/locale.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

namespace qiro {

// Announces every load of the process-wide table, so that views re-read their texts when the
// language changes: a QML binding that reads `revision` (or connects to changed()) and calls text()
// is evaluated again after each load. There is one, owned by Translations; the views know it as
// the singleton "Tr".
class TranslationsNotifier : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(Tr)
    QML_SINGLETON
    Q_PROPERTY(int revision READ revision NOTIFY changed)

public:
    // Counts the loads, successful or not.
    [[nodiscard]] int revision() const { return m_revision; }
    // Translations::text, for QML.
    [[nodiscard]] Q_INVOKABLE QString text(const QString &key) const;

    // The one notifier, for every engine; it stays C++'s, so no engine deletes it.
    static TranslationsNotifier *create(QQmlEngine *, QJSEngine *);

Q_SIGNALS:
    void changed();

private:
    friend class Translations;
    TranslationsNotifier() = default;

    int m_revision = 0;
};

// The texts of the current language. One key-to-text table serves the whole process: each load
// replaces it as a whole, and until the first load (or after a load that found no usable file)
// there is none, so every lookup answers the missing-key text. Language files are JSON objects
// mapping keys to texts, at "<asset root>/locale/i18n_<canonical language code>.json".
// User-interface thread only.
class Translations
{
public:
    // Drops the table, reads the file of the locale's language and makes its object the table;
    // then tells the notifier. A file that is missing, unreadable or not a JSON object leaves no
    // table. Members whose value is not text are left out.
    static Translations load(const Locale &locale);

    // The text of `key`, or "** " + key + " not found" when the table lacks it or there is none.
    [[nodiscard]] static QString text(const QString &key);

    // Whether a table is in place.
    [[nodiscard]] static bool hasTable();

    // Where the language files are looked for: the Qt resource ":/assets" unless set otherwise
    // (tests point it at their fixtures).
    [[nodiscard]] static QString assetRoot();
    static void setAssetRoot(const QString &path);

    // The file that load() reads for a locale.
    [[nodiscard]] static QString assetPath(const Locale &locale);

    [[nodiscard]] static TranslationsNotifier *notifier();

    // The locale this object was loaded for.
    [[nodiscard]] const Locale &locale() const { return m_locale; }

private:
    explicit Translations(Locale locale) : m_locale(std::move(locale)) {}

    Locale m_locale;
};

} // namespace qiro
