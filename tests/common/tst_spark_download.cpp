// SPDX-License-Identifier: MIT
#include "common/spark_download.h"
#include "common/spark_http.h"
#include "tests/support/files.h"
#include "tests/support/scripted_server.h"
#include "tests/support/table.h"

#include <QSignalSpy>
#include <QTemporaryDir>

namespace
{

const QString serverIp = TEST_BLOCK ".9";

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

} // namespace

/// Files that are fetched whole, or not at all.
class tst_SparkDownload : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        qputenv("APPDATA", m_data.path().toUtf8());
        m_http = Spark_Http::instance();
    }
    void downloadsNeverOverwrite();
    void brokenDownloadLeavesNothing_data();
    void brokenDownloadLeavesNothing();
    void tooLongDownloadIsGivenUp_data();
    void tooLongDownloadIsGivenUp();
    void certificatesOfDownloadsAreChecked();
    void checkedDownload();

private:
    Spark_Http* m_http = nullptr;
    QTemporaryDir m_data;
};

void tst_SparkDownload::downloadsNeverOverwrite()
{
    const ScriptedServer server(serverIp, fileAnswer("new"), ScriptedServer::Closes);
    QTemporaryDir folder;
    const QString base = folder.path() + "/";
    QCOMPARE(m_http->downloadFile(server.url("http", "set.up.exe"), base), base + "set.up.exe");
    QCOMPARE(m_http->downloadFile(server.url("http", "set.up.exe"), base), base + "set.up0.exe");
    QCOMPARE(m_http->downloadFile(server.url("http", "set.up.exe"), base), base + "set.up1.exe");
    QCOMPARE(m_http->downloadFile(server.url("http", ""), base), base + "download");
    QCOMPARE(readFile(base + "set.up1.exe"), QByteArray("new"));
}

void tst_SparkDownload::brokenDownloadLeavesNothing_data()
{
    columns<QByteArray>("answer");
    row("not found", QByteArray("HTTP/1.1 404 No\r\nContent-Length: 3\r\n\r\nnot"));
    row("redirect", QByteArray("HTTP/1.1 302 Go\r\nLocation: /other\r\n"
                               "Content-Length: 3\r\n\r\nnot"));
    row("cut off", QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 99\r\n\r\nhalf"));
}

void tst_SparkDownload::brokenDownloadLeavesNothing()
{
    QFETCH(QByteArray, answer);
    const ScriptedServer server(serverIp, answer, ScriptedServer::Closes);
    QTemporaryDir folder;
    QCOMPARE(m_http->downloadFile(server.url("http", "a.exe"), folder.path() + "/"), QString());
    QCOMPARE(filesIn(folder.path()), QStringList());
}

void tst_SparkDownload::tooLongDownloadIsGivenUp_data()
{
    columns<QByteArray>("head");
    row("announced", QByteArray("Content-Length: 9000000000000\r\n"));
    row("unannounced", QByteArray());
}

/// Neither waits for the server, which never ends.
void tst_SparkDownload::tooLongDownloadIsGivenUp()
{
    QFETCH(QByteArray, head);
    const ScriptedServer server(serverIp,
                                "HTTP/1.1 200 OK\r\nConnection: close\r\n" + head + "\r\n" +
                                    QByteArray(head.isEmpty() ? 300000 : 10, 'x'),
                                ScriptedServer::Unasked);
    QTemporaryDir folder;
    SparkDownload download(server.url("http", "a.exe"), folder.path() + "/");
    if (head.isEmpty())
        download.setSizeLimit(200000);
    QSignalSpy ended(&download, &SparkDownload::finished);
    download.start();
    QTRY_COMPARE(ended.size(), 1);
    QCOMPARE(ended.first().first().toString(), QString());
    QCOMPARE(filesIn(folder.path()), QStringList());
}

/// A box or a closed network may have any certificate, what is to be installed may not.
void tst_SparkDownload::certificatesOfDownloadsAreChecked()
{
    QVERIFY(QSslSocket::supportsSsl());
    NEED_ENCRYPTED_SERVERS();
    ScriptedServer server(serverIp, fileAnswer("new"), ScriptedServer::Closes);
    server.encrypt(untrustedCertificate, untrustedKey);
    QCOMPARE(m_http->get("x", server.url("https", "a.json"), true), QString("new"));
    QTemporaryDir folder;
    QCOMPARE(m_http->downloadFile(server.url("https", "a.exe"), folder.path() + "/"), QString());
    QCOMPARE(filesIn(folder.path()), QStringList());
}

void tst_SparkDownload::checkedDownload()
{
    const QByteArray body(3000000, 'f');
    const ScriptedServer server(
        serverIp,
        fileAnswer(body, "Content-Disposition: attachment; filename=\"fw 1.dat\"; x=y\r\n"),
        ScriptedServer::Closes);
    QTemporaryDir folder;
    const QString base = folder.path() + "/";
    QCOMPARE(m_http->downloadFileChecked(server.url("http", "get"), base, md5Of(body)),
             base + "fw 1.dat");
    // An older file of the same name is replaced; a good one is kept.
    writeFile(base + "fw 1.dat", "old");
    QCOMPARE(m_http->downloadFileChecked(server.url("http", "get"), base, md5Of(body)),
             base + "fw 1.dat");
    QCOMPARE(readFile(base + "fw 1.dat"), body);
    QCOMPARE(m_http->downloadFileChecked(server.url("http", "get"), base, md5Of("other")),
             QString());
    QCOMPARE(filesIn(folder.path()), QStringList());
    const ScriptedServer nameless(serverIp, fileAnswer(body), ScriptedServer::Closes);
    QCOMPARE(m_http->downloadFileChecked(nameless.url("http", "fw.dat"), base, md5Of(body)),
             QString());
}

QTEST_GUILESS_MAIN(tst_SparkDownload)
#include "tst_spark_download.moc"
