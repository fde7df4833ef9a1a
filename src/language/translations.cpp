#include "language/translations.h"

#include "utilities/services.h"

#include <QFile>
#include <QHash>
#include <QJSEngine>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <optional>

namespace qiro {

namespace {

struct TranslationState
{
    std::optional<QHash<QString, QString>> table;
    QString assetRoot = QStringLiteral(":/assets");
};

TranslationState &state()
{
    return Services::current().get<TranslationState>();
}

// A language subtag is 2 to 8 ASCII letters. Anything else cannot name one of our files, and
// keeping it out of the path means a stored code can never point the reader elsewhere.
bool isLanguageSubtag(const QString &code)
{
    if (code.size() < 2 || code.size() > 8)
        return false;
    return std::all_of(code.begin(), code.end(),
                       [](QChar c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); });
}

std::optional<QHash<QString, QString>> readTable(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    QHash<QString, QString> table;
    table.reserve(object.size());
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        if (it.value().isString())
            table.insert(it.key(), it.value().toString());
    }
    return table;
}

} // namespace

QString TranslationsNotifier::text(const QString &key) const
{
    return Translations::text(key);
}

Translations Translations::load(const Locale &locale)
{
    Translations translations(locale);
    TranslationState &current = state();
    current.table.reset();
    if (isLanguageSubtag(locale.canonicalLanguageCode()))
        current.table = readTable(assetPath(locale));
    TranslationsNotifier *announce = notifier();
    ++announce->m_revision;
    Q_EMIT announce->changed();
    return translations;
}

QString Translations::text(const QString &key)
{
    const auto &table = state().table;
    if (table) {
        const auto found = table->constFind(key);
        if (found != table->constEnd())
            return found.value();
    }
    return QStringLiteral("** ") + key + QStringLiteral(" not found");
}

bool Translations::hasTable()
{
    return state().table.has_value();
}

QString Translations::assetRoot()
{
    return state().assetRoot;
}

void Translations::setAssetRoot(const QString &path)
{
    state().assetRoot = path;
}

QString Translations::assetPath(const Locale &locale)
{
    return state().assetRoot + QStringLiteral("/locale/i18n_") + locale.canonicalLanguageCode() +
           QStringLiteral(".json");
}

TranslationsNotifier *TranslationsNotifier::create(QQmlEngine *, QJSEngine *)
{
    TranslationsNotifier *notifier = Translations::notifier();
    QJSEngine::setObjectOwnership(notifier, QJSEngine::CppOwnership);
    return notifier;
}

TranslationsNotifier *Translations::notifier()
{
    static TranslationsNotifier instance;
    return &instance;
}

} // namespace qiro
