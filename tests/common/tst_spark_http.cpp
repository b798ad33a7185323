// SPDX-License-Identifier: MIT
#include "common/box_protocol.h"
#include "common/spark_download.h"
#include "common/spark_http.h"
#include "simulator/virtual_box.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

namespace
{

const QString boxIp = QStringLiteral("127.77.20.1");

/// Answers every request with the same bytes and closes: for what no box would ever send.
class CannedServer : public QTcpServer
{
public:
    explicit CannedServer(const QByteArray& answer)
    {
        connect(this, &QTcpServer::newConnection, this, [this, answer] {
            QTcpSocket* socket = nextPendingConnection();
            connect(socket, &QTcpSocket::readyRead, socket, [socket, answer] {
                const QByteArray request = socket->readAll();
                const int end = answer.indexOf("\r\n\r\n") + 4;
                socket->write(request.startsWith("HEAD") ? answer.left(end) : answer);
                socket->disconnectFromHost();
            });
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        });
        listen(QHostAddress(QStringLiteral("127.77.20.9")));
    }

    QString url(const QString& path) const
    {
        return QStringLiteral("http://127.77.20.9:%1/%2").arg(serverPort()).arg(path);
    }
};

/// Made for these tests and known to nobody: a certificate that no computer trusts, and its key.
const char* const untrustedCertificate =
    "-----BEGIN CERTIFICATE-----\n"
    "MIIBgzCCASmgAwIBAgIUYlEP6OMWZ6dO2cBs46rNzuBbO48wCgYIKoZIzj0EAwIw\n"
    "FjEUMBIGA1UEAwwLMTI3Ljc3LjIwLjkwIBcNMjYxMTIxMDkyNzQ1WhgPMjEyNjEw\n"
    "MjgwOTI3NDVaMBYxFDASBgNVBAMMCzEyNy43Ny4yMC45MFkwEwYHKoZIzj0CAQYI\n"
    "KoZIzj0DAQcDQgAE5Qp4q+0DNZ+RboOaCAS1tfl4vVzqv/CnaQSgNsnzbCcbrnwd\n"
    "EAP2FLBq/jHC2mE0pdpExe8csHsbn6UP95ywXqNTMFEwHQYDVR0OBBYEFO1h1ovw\n"
    "v18xzGjq7bJjg7GjyxhEMB8GA1UdIwQYMBaAFO1h1ovwv18xzGjq7bJjg7GjyxhE\n"
    "MA8GA1UdEwEB/wQFMAMBAf8wCgYIKoZIzj0EAwIDSAAwRQIgPjBpD+joni6XcuNm\n"
    "aOckYQp95Va0f589vexv36G5G0wCIQCurYQwHx4MX6nU+Ud/s/dEsOBz6t18dTwo\n"
    "fU8VAeF+9w==\n"
    "-----END CERTIFICATE-----\n";
const char* const untrustedKey =
    "-----BEGIN PRIVATE KEY-----\n"
    "MIGHAgEAMBMGByqGSM49AgEGCCqGSM49AwEHBG0wawIBAQQgXWamN61UoysyPWlx\n"
    "2HuVFTX/zjqzTW8wGIqC/lPG9juhRANCAATlCnir7QM1n5Fug5oIBLW1+Xi9XOq/\n"
    "8KdpBKA2yfNsJxuufB0QA/YUsGr+McLaYTSl2kTF7xywexufpQ/3nLBe\n"
    "-----END PRIVATE KEY-----\n";

/// Answers every request over TLS with the same bytes.
class SelfSignedServer : public QTcpServer
{
public:
    explicit SelfSignedServer(const QByteArray& answer) : m_answer(answer)
    {
        listen(QHostAddress(QStringLiteral("127.77.20.9")));
    }

    QString url(const QString& path) const
    {
        return QStringLiteral("https://127.77.20.9:%1/%2").arg(serverPort()).arg(path);
    }

protected:
    void incomingConnection(qintptr handle) override
    {
        auto* socket = new QSslSocket(this);
        socket->setSocketDescriptor(handle);
        socket->setLocalCertificate(QSslCertificate(QByteArray(untrustedCertificate)));
        socket->setPrivateKey(QSslKey(QByteArray(untrustedKey), QSsl::Ec));
        connect(socket, &QSslSocket::readyRead, socket, [this, socket] {
            socket->readAll();
            socket->write(m_answer);
            socket->disconnectFromHost();
        });
        connect(socket, &QSslSocket::disconnected, socket, &QObject::deleteLater);
        socket->startServerEncryption();
    }

private:
    const QByteArray m_answer;
};

QByteArray fileAnswer(const QByteArray& body, const QByteArray& extraHeader = {})
{
    return "HTTP/1.1 200 OK\r\nConnection: close\r\n" + extraHeader +
           "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
}

QString md5(const QByteArray& data)
{
    return QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Md5).toHex());
}

} // namespace

class tst_SparkHttp : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void answerCarriesItsTags();
    void failuresGiveAnEmptyBody_data();
    void failuresGiveAnEmptyBody();
    void blockingReadEndsByItself();
    void blockingReadsMayNest();
    void successIsLogged();
    void downloadsNeverOverwrite();
    void brokenDownloadLeavesNothing_data();
    void brokenDownloadLeavesNothing();
    void tooLongDownloadIsGivenUp_data();
    void tooLongDownloadIsGivenUp();
    void certificatesOfDownloadsAreChecked();
    void checkedDownload();
    void checkedDownloadStaysInItsFolder();

private:
    QString read(const QString& parameter) const { return BoxProtocol::readUrl(boxIp, parameter); }

    Spark_Http* m_http = nullptr;
    QTemporaryDir m_data;
    std::unique_ptr<sim::VirtualBox> m_box;
};

void tst_SparkHttp::initTestCase()
{
    qputenv("APPDATA", m_data.path().toUtf8());
    m_http = Spark_Http::instance();
    QCOMPARE(Spark_Http::instance(), m_http);
}

void tst_SparkHttp::init()
{
    m_box = std::make_unique<sim::VirtualBox>(boxIp);
    m_box->setParameter("eParam_DeviceName", QString::fromUtf8("舞台 <b>Left</b> & \"x\""));
    QVERIFY2(m_box->plugIn(), qPrintable(m_box->errorString()));
}

void tst_SparkHttp::answerCarriesItsTags()
{
    QSignalSpy answers(m_http, &Spark_Http::S_finished);
    const QString id = m_http->get("getDeviceinfo", read("eParam_DeviceName"), false);
    QVERIFY(QRegularExpression("^[0-9a-f]{32}$").match(id).hasMatch());
    QVERIFY(answers.isEmpty());
    QTRY_COMPARE(answers.size(), 1);
    const QVariantMap map = answers.first().first().toMap();
    QCOMPARE(map.value("type").toString(), QString("getDeviceinfo"));
    QCOMPARE(map.value("id").toString(), id);
    QCOMPARE(map.value("deviceip").toString(), boxIp);
    QVERIFY(map.value("body").toString().contains(QString::fromUtf8("舞台")));
}

void tst_SparkHttp::failuresGiveAnEmptyBody_data()
{
    QTest::addColumn<QString>("fault");
    QTest::newRow("silent") << "silent";
    QTest::newRow("closed port") << "refuse";
    QTest::newRow("hangs up half-way") << "hang-up 50";
    QTest::newRow("hangs up at once") << "hang-up 0";
    QTest::newRow("HTTP error") << "http-error 500";
    QTest::newRow("10 MB") << "huge 10000000";
}

void tst_SparkHttp::failuresGiveAnEmptyBody()
{
    QFETCH(QString, fault);
    QVERIFY(m_box->addFault(fault));
    QSignalSpy answers(m_http, &Spark_Http::S_finished);
    m_http->get("x", read("eParam_DeviceName"), false);
    QTRY_COMPARE_WITH_TIMEOUT(answers.size(), 1, Spark_Http::TransferLimitMs + 2000);
    QCOMPARE(answers.first().first().toMap().value("body").toString(), QString());
}

void tst_SparkHttp::blockingReadEndsByItself()
{
    QVERIFY(m_http->get("x", read("eParam_DeviceName"), true).contains("value"));
    QVERIFY(m_box->addFault("silent"));
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(m_http->get("x", read("eParam_DeviceName"), true), QString());
    QVERIFY2(clock.elapsed() < Spark_Http::TransferLimitMs + 1500,
             qPrintable(QString::number(clock.elapsed())));
}

void tst_SparkHttp::blockingReadsMayNest()
{
    // The inner read begins while the outer waits; each gets its own answer.
    QVERIFY(m_box->addFault("slow 300 on eParam_FirmVersion"));
    QString inner;
    QTimer::singleShot(50, this,
                       [&] { inner = m_http->get("b", read("eParam_SdkVersion"), true); });
    const QString outer = m_http->get("a", read("eParam_FirmVersion"), true);
    QVERIFY2(outer.contains("eParam_FirmVersion"), qPrintable(outer));
    QVERIFY2(inner.contains("eParam_SdkVersion"), qPrintable(inner));
}

void tst_SparkHttp::successIsLogged()
{
    const QString id = m_http->get("x", read("eParam_HardVersion"), false);
    const QString path = m_data.path() + "/Tarn Hub/log/" +
                         QDate::currentDate().toString("yyyy-MM-dd") + "---http-" + boxIp +
                         "_tarn_hub.txt";
    const auto records = [&] {
        QFile file(path);
        return file.open(QIODevice::ReadOnly)
                   ? QString::fromUtf8(file.readAll()).split('\n').filter(id)
                   : QStringList();
    };
    QTRY_COMPARE(records().size(), 2);
    const QString both = records().join('\n');
    QVERIFY(both.contains(id + "  http请求 http://127.77.20.1:8081/config"));
    QVERIFY(both.contains(id + "  http请求结果 {"));
    QVERIFY(both.contains(":Spark_Http::R_finished]"));
}

void tst_SparkHttp::downloadsNeverOverwrite()
{
    const CannedServer server(fileAnswer("new"));
    QTemporaryDir folder;
    const QString base = folder.path() + "/";
    QCOMPARE(m_http->downloadFile(server.url("set.up.exe"), base), base + "set.up.exe");
    QCOMPARE(m_http->downloadFile(server.url("set.up.exe"), base), base + "set.up0.exe");
    QCOMPARE(m_http->downloadFile(server.url("set.up.exe"), base), base + "set.up1.exe");
    QCOMPARE(m_http->downloadFile(server.url(""), base), base + "download");
    QFile file(base + "set.up1.exe");
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("new"));
}

void tst_SparkHttp::brokenDownloadLeavesNothing_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::newRow("not found") << QByteArray("HTTP/1.1 404 No\r\nContent-Length: 3\r\n\r\nnot");
    QTest::newRow("redirect") << QByteArray("HTTP/1.1 302 Go\r\nLocation: /other\r\n"
                                            "Content-Length: 3\r\n\r\nnot");
    QTest::newRow("cut off") << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 99\r\n\r\nhalf");
}

void tst_SparkHttp::brokenDownloadLeavesNothing()
{
    QFETCH(QByteArray, answer);
    const CannedServer server(answer);
    QTemporaryDir folder;
    QCOMPARE(m_http->downloadFile(server.url("a.exe"), folder.path() + "/"), QString());
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList());
}

void tst_SparkHttp::tooLongDownloadIsGivenUp_data()
{
    QTest::addColumn<QByteArray>("head");
    QTest::newRow("announced") << QByteArray("Content-Length: 9000000000000\r\n");
    QTest::newRow("unannounced") << QByteArray();
}

/// Neither waits for the server, which never ends.
void tst_SparkHttp::tooLongDownloadIsGivenUp()
{
    QFETCH(QByteArray, head);
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress("127.77.20.9")));
    connect(&server, &QTcpServer::newConnection, &server, [&] {
        QTcpSocket* socket = server.nextPendingConnection();
        socket->write("HTTP/1.1 200 OK\r\nConnection: close\r\n" + head + "\r\n" +
                      QByteArray(head.isEmpty() ? 300000 : 10, 'x'));
    });
    QTemporaryDir folder;
    SparkDownload download(QString("http://127.77.20.9:%1/a.exe").arg(server.serverPort()),
                           folder.path() + "/");
    if (head.isEmpty())
        download.setSizeLimit(200000);
    QSignalSpy ended(&download, &SparkDownload::finished);
    download.start();
    QTRY_COMPARE(ended.size(), 1);
    QCOMPARE(ended.first().first().toString(), QString());
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList());
}

/// A box or a closed network may have any certificate, what is to be installed may not.
void tst_SparkHttp::certificatesOfDownloadsAreChecked()
{
    QVERIFY(QSslSocket::supportsSsl());
    const SelfSignedServer server(fileAnswer("new"));
    QVERIFY(server.isListening());
    QCOMPARE(m_http->get("x", server.url("a.json"), true), QString("new"));
    QTemporaryDir folder;
    QCOMPARE(m_http->downloadFile(server.url("a.exe"), folder.path() + "/"), QString());
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList());
}

void tst_SparkHttp::checkedDownload()
{
    const QByteArray body(3000000, 'f');
    const CannedServer server(
        fileAnswer(body, "Content-Disposition: attachment; filename=\"fw 1.dat\"; x=y\r\n"));
    QTemporaryDir folder;
    const QString base = folder.path() + "/";
    QCOMPARE(m_http->downloadFileChecked(server.url("get"), base, md5(body)), base + "fw 1.dat");
    // An older file of the same name is replaced; a good one is kept.
    QFile file(base + "fw 1.dat");
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("old");
    file.close();
    QCOMPARE(m_http->downloadFileChecked(server.url("get"), base, md5(body)), base + "fw 1.dat");
    QCOMPARE(QFileInfo(file).size(), qint64(body.size()));
    QCOMPARE(m_http->downloadFileChecked(server.url("get"), base, md5("other")), QString());
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList());
    const CannedServer nameless(fileAnswer(body));
    QCOMPARE(m_http->downloadFileChecked(nameless.url("fw.dat"), base, md5(body)), QString());
}

void tst_SparkHttp::checkedDownloadStaysInItsFolder()
{
    const QByteArray body("firmware");
    const CannedServer server(
        fileAnswer(body, "Content-Disposition: attachment; filename=../../evil.dat\r\n"));
    QTemporaryDir folder;
    QVERIFY(QDir(folder.path()).mkpath("a/b"));
    const QString base = folder.path() + "/a/b/";
    QCOMPARE(m_http->downloadFileChecked(server.url("get"), base, md5(body)), base + "evil.dat");
    QVERIFY(!QFileInfo::exists(folder.path() + "/evil.dat"));
}

QTEST_GUILESS_MAIN(tst_SparkHttp)
#include "tst_spark_http.moc"
