/*
 * Compares the Arabic and English language files with each other, then with the keys the sources
 * look up. load turns one file into a JSON object, and keysUsedBySources collects keys from the
 * source text with a regular expression. The second test reads only the Arabic file, which is
 * enough as long as the first finds the same keys in both.
 */
#include <QDirIterator>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

// The two language files hold the same keys, none empty, and every key the program looks up.
class TestLanguageFiles : public QObject
{
    Q_OBJECT

    static QJsonObject load(const QString &language)
    {
        QFile file(QStringLiteral(QIRO_SOURCE_DIR "/assets/locale/i18n_%1.json").arg(language));
        // A file that can't be opened and one that is not valid JSON both come back as an empty
        // object, so a caller has to check for that.
        if (!file.open(QIODevice::ReadOnly))
            return {};
        QJsonParseError error{};
        const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
        return error.error == QJsonParseError::NoError ? document.object() : QJsonObject();
    }

    // Keys named in the sources: Ui.t("key") in views, Translations::text(QStringLiteral("key"))
    // and keyText("key") in C++.
    static QSet<QString> keysUsedBySources()
    {
        // Finds only keys written as a literal right in the call: Ui.t("try_again") gives
        // try_again, while a key held in a variable is not seen.
        static const QRegularExpression uses(QStringLiteral(
            R"re((?:Ui\.t|Translations::text|keyText)\(\s*(?:QStringLiteral\()?"([A-Za-z0-9_]+)")re"));
        QSet<QString> keys;
        QDirIterator it(QStringLiteral(QIRO_SOURCE_DIR "/src"),
                        {QStringLiteral("*.qml"), QStringLiteral("*.cpp")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            if (!file.open(QIODevice::ReadOnly))
                continue;
            const QString text = QString::fromUtf8(file.readAll());
            for (auto match = uses.globalMatch(text); match.hasNext();)
                keys.insert(match.next().captured(1));
        }
        return keys;
    }

private Q_SLOTS:
    void bothFilesHoldTheSameKeys()
    {
        const QJsonObject arabic = load(QStringLiteral("ar"));
        const QJsonObject english = load(QStringLiteral("en"));
        // Without these two checks, two files that failed to load would pass as having equal,
        // empty key lists.
        QVERIFY(!arabic.isEmpty());
        QVERIFY(!english.isEmpty());
        const QStringList arKeys = arabic.keys();
        const QStringList enKeys = english.keys();
        // QJsonObject returns its keys sorted, so the order of entries in the files does not
        // matter.
        QCOMPARE(arKeys, enKeys);
        for (const QString &key : arKeys) {
            QVERIFY2(arabic.value(key).isString() && !arabic.value(key).toString().trimmed().isEmpty(),
                     qPrintable(key));
            QVERIFY2(english.value(key).isString() && !english.value(key).toString().trimmed().isEmpty(),
                     qPrintable(key));
        }
    }

    void everyKeyTheProgramLooksUpExists()
    {
        const QJsonObject arabic = load(QStringLiteral("ar"));
        const QSet<QString> used = keysUsedBySources();
        // A scan that found nothing would leave no key to be missing, and the test would pass.
        QVERIFY(used.size() > 10); // the scan itself works
        QStringList missing;
        for (const QString &key : used) {
            if (!arabic.contains(key))
                missing << key;
        }
        // A QSet has no fixed order, so sorting keeps the failure message the same from run to
        // run.
        missing.sort();
        QCOMPARE(missing, QStringList());
    }
};

QTEST_GUILESS_MAIN(TestLanguageFiles)
#include "tst_languagefiles.moc"
