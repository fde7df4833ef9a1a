#include "platform/installer_signature.h"
#include "platform/installer_trust.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

using namespace qiro;

Q_DECLARE_METATYPE(qiro::InstallerVerdict)

namespace {

// Two digests whose hex is easy to write by hand, and one that differs from the first in its
// last byte only.
const QByteArray kCounting = "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f";
const QByteArray kHighBytes = "f0e1d2c3b4a5968778695a4b3c2d1e0fffeeddccbbaa99887766554433221100";
const QByteArray kCountingButLast = "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e20";

Sha256Digest digest(const QByteArray &hex)
{
    const QByteArray bytes = QByteArray::fromHex(hex);
    Sha256Digest out{};
    Q_ASSERT(bytes.size() == qsizetype(out.size()));
    std::copy(bytes.begin(), bytes.end(), out.begin());
    return out;
}

QList<QByteArray> asHex(const std::vector<Sha256Digest> &digests)
{
    QList<QByteArray> hex;
    for (const Sha256Digest &d : digests)
        hex << QByteArray(reinterpret_cast<const char *>(d.data()), qsizetype(d.size())).toHex();
    return hex;
}

QByteArray withColons(const QByteArray &hex)
{
    QByteArray out;
    for (qsizetype i = 0; i < hex.size(); i += 2)
        out += (i ? ":" : "") + hex.mid(i, 2);
    return out;
}

} // namespace

class TestInstallerTrust : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // What this system's own check says of a file no one signed: nothing of it is handed over.
    // On Linux nothing downloaded ever is; the package manager updates the program.
    void thisSystemRefusesAnUnsignedFile()
    {
        QTemporaryDir dir;
        QFile file(dir.filePath(QStringLiteral("QiroSetup.exe")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray("MZ") + QByteArray(510, '\0'));
        file.close();
        const InstallerVerdict verdict = InstallerSignature::instance().check(file.fileName());
#if defined(Q_OS_WIN)
        QVERIFY(verdict != InstallerVerdict::Trusted);
#else
        QCOMPARE(verdict, InstallerVerdict::UpdatedByPackageManager);
#endif
    }

    // The deployment's pin list: what a release engineer may write, and what must stop every
    // installer rather than trust a list that is partly wrong.
    void pinList_data()
    {
        QTest::addColumn<QByteArray>("setting");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QList<QByteArray>>("pins"); // lower-case hex

        QTest::newRow("empty") << QByteArray() << true << QList<QByteArray>();
        QTest::newRow("separators only") << QByteArray(" ;,\n\t ") << true << QList<QByteArray>();
        QTest::newRow("one, lower case") << kCounting << true << QList<QByteArray>{kCounting};
        QTest::newRow("one, upper case") << kHighBytes.toUpper() << true << QList<QByteArray>{kHighBytes};
        QTest::newRow("mixed case") << QByteArray(
                                           "F0e1D2c3B4a5968778695A4B3C2D1E0FffeeDDccbbaa99887766554433221100")
                                    << true << QList<QByteArray>{kHighBytes};
        QTest::newRow("bytes joined by colons")
            << withColons(kCounting).toUpper() << true << QList<QByteArray>{kCounting};
        QTest::newRow("CMake list") << kCounting + ";" + kHighBytes << true
                                    << QList<QByteArray>{kCounting, kHighBytes};
        QTest::newRow("commas and blanks") << " " + kHighBytes + " ,\n" + kCounting + ", " << true
                                           << QList<QByteArray>{kHighBytes, kCounting};
        QTest::newRow("one digit short") << kCounting.left(63) << false << QList<QByteArray>();
        QTest::newRow("one digit long") << kCounting + "0" << false << QList<QByteArray>();
        QTest::newRow("a SHA-1 digest") << kCounting.left(40) << false << QList<QByteArray>();
        QTest::newRow("a SHA-512 digest") << kCounting + kHighBytes << false << QList<QByteArray>();
        QTest::newRow("not hex") << QByteArray(kCounting).replace(10, 1, "g") << false << QList<QByteArray>();
        QTest::newRow("base64 of a digest")
            << QByteArray::fromHex(kCounting).toBase64() << false << QList<QByteArray>();
        QTest::newRow("one good, one bad")
            << kCounting + ";" + kHighBytes.left(62) << false << QList<QByteArray>();
        QTest::newRow("a colon out of place")
            << "0:0" + withColons(kCounting).mid(3) << false << QList<QByteArray>();
        QTest::newRow("a trailing colon") << withColons(kCounting) + ":" << false << QList<QByteArray>();
        QTest::newRow("colons in part only")
            << withColons(kCounting.left(32)) + kCounting.mid(32) << false << QList<QByteArray>();
        QTest::newRow("a sign") << "-" + kCounting.mid(1) << false << QList<QByteArray>();
    }
    void pinList()
    {
        QFETCH(QByteArray, setting);
        QFETCH(bool, accepted);
        QFETCH(QList<QByteArray>, pins);
        const auto parsed = parsePublisherPins(std::string_view(setting.constData(), setting.size()));
        QCOMPARE(parsed.has_value(), accepted);
        if (parsed)
            QCOMPARE(asHex(*parsed), pins);
    }

    void publisher_data()
    {
        QTest::addColumn<QList<QByteArray>>("pins");
        QTest::addColumn<QByteArray>("signer");
        QTest::addColumn<QByteArray>("issuer"); // empty: the certificate is its own issuer
        QTest::addColumn<InstallerVerdict>("verdict");

        QTest::newRow("the signer's key")
            << QList<QByteArray>{kCounting} << kCounting << kHighBytes << InstallerVerdict::Trusted;
        QTest::newRow("a renewed certificate under the same issuer")
            << QList<QByteArray>{kHighBytes} << kCountingButLast << kHighBytes << InstallerVerdict::Trusted;
        QTest::newRow("the second pin") << QList<QByteArray>{kHighBytes, kCountingButLast} << kCountingButLast
                                        << kCounting << InstallerVerdict::Trusted;
        QTest::newRow("another publisher") << QList<QByteArray>{kCounting} << kCountingButLast << kHighBytes
                                           << InstallerVerdict::PublisherNotPinned;
        QTest::newRow("self-signed, not ours") << QList<QByteArray>{kHighBytes} << kCounting << QByteArray()
                                               << InstallerVerdict::PublisherNotPinned;
        QTest::newRow("self-signed, ours")
            << QList<QByteArray>{kCounting} << kCounting << QByteArray() << InstallerVerdict::Trusted;
        QTest::newRow("no pins, whatever signed it")
            << QList<QByteArray>() << kCounting << kHighBytes << InstallerVerdict::NoPublisherConfigured;
    }
    void publisher()
    {
        QFETCH(QList<QByteArray>, pins);
        QFETCH(QByteArray, signer);
        QFETCH(QByteArray, issuer);
        QFETCH(InstallerVerdict, verdict);
        std::vector<Sha256Digest> list;
        for (const QByteArray &pin : std::as_const(pins))
            list.push_back(digest(pin));
        const std::optional<Sha256Digest> issuerKey =
            issuer.isEmpty() ? std::nullopt : std::optional<Sha256Digest>(digest(issuer));
        QCOMPARE(matchPublisher(list, digest(signer), issuerKey), verdict);
    }

    // What the mark on a downloaded installer says: always the internet zone, and the address only
    // where it cannot add a line of its own.
    void zoneStream_data()
    {
        QTest::addColumn<QByteArray>("hostUrl");
        QTest::addColumn<QByteArray>("stream");
        const QByteArray zoneOnly = "[ZoneTransfer]\r\nZoneId=3\r\n";
        QTest::newRow("an address") << QByteArray("https://dl.qiro.sd/win/QiroSetup.exe")
                                    << zoneOnly + "HostUrl=https://dl.qiro.sd/win/QiroSetup.exe\r\n";
        QTest::newRow("none") << QByteArray() << zoneOnly;
        QTest::newRow("a line break that would lower the zone")
            << QByteArray("https://x.sd/a\r\nZoneId=0") << zoneOnly;
        QTest::newRow("a bare line feed") << QByteArray("https://x.sd/a\n[ZoneTransfer]") << zoneOnly;
        QTest::newRow("a blank") << QByteArray("https://x.sd/a b.exe") << zoneOnly;
        QTest::newRow("a tab") << QByteArray("https://x.sd/a\tb.exe") << zoneOnly;
        QTest::newRow("not ASCII") << QByteArray("https://x.sd/\xd9\x85.exe") << zoneOnly;
        QTest::newRow("delete character") << QByteArray("https://x.sd/a\x7f.exe") << zoneOnly;
    }
    void zoneStream()
    {
        QFETCH(QByteArray, hostUrl);
        QFETCH(QByteArray, stream);
        const std::string written =
            zoneIdentifierStream(std::string_view(hostUrl.constData(), hostUrl.size()));
        QCOMPARE(QByteArray::fromStdString(written), stream);
    }

    // The address the mark names: where the installer came from, and nothing that may be a secret.
    void hostUrl_data()
    {
        QTest::addColumn<QUrl>("source");
        QTest::addColumn<QString>("hostUrl");
        QTest::newRow("plain") << QUrl("https://dl.qiro.sd/win/QiroSetup.exe")
                               << "https://dl.qiro.sd/win/QiroSetup.exe";
        QTest::newRow("port kept") << QUrl("https://dl.qiro.sd:8443/QiroSetup.exe")
                                   << "https://dl.qiro.sd:8443/QiroSetup.exe";
        QTest::newRow("user and password dropped")
            << QUrl("https://omer:secret@dl.qiro.sd/QiroSetup.exe") << "https://dl.qiro.sd/QiroSetup.exe";
        QTest::newRow("signed query dropped") << QUrl("https://cdn.example/QiroSetup.exe?X-Sig=abc&exp=9#top")
                                              << "https://cdn.example/QiroSetup.exe";
        QTest::newRow("blank encoded")
            << QUrl("https://dl.qiro.sd/Qiro Setup.exe") << "https://dl.qiro.sd/Qiro%20Setup.exe";
        QTest::newRow("Arabic host in its ASCII form")
            << QUrl(QStringLiteral(u"https://مثال.sd/QiroSetup.exe"))
            << "https://xn--mgbh0fb.sd/QiroSetup.exe";
        QTest::newRow("http") << QUrl("http://dl.qiro.sd/QiroSetup.exe") << "";
        QTest::newRow("a local file") << QUrl("file:///C:/Users/omer/QiroSetup.exe") << "";
        QTest::newRow("nothing") << QUrl() << "";
    }
    void hostUrl()
    {
        QFETCH(QUrl, source);
        QFETCH(QString, hostUrl);
        QCOMPARE(InstallerSignature::hostUrlForZone(source), hostUrl);
        // What is named is always written whole into the mark.
        const std::string stream = zoneIdentifierStream(hostUrl.toStdString());
        QCOMPARE(QString::fromStdString(stream).contains(QStringLiteral("HostUrl=") + hostUrl + "\r\n"),
                 !hostUrl.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestInstallerTrust)
#include "tst_installertrust.moc"
