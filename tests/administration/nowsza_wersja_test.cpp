// The new-version notice against a local HTTPS service: a newer NUMER shows the dialog with the versions
// and the link, anything else shows nothing, an unreachable or silent server lets the login go on, and
// only a web address is ever handed to the browser, on a click.
#include "administration/nowsza_wersja.h"
#include "core/ustawienia.h"
#include "platform/text/ini.h"
#include "platform/xml/lq_xml.h"
#include "support/gui.h"
#include "support/https_service.h"
#include "support/schema_database.h"

#include <QLabel>
#include <gtest/gtest.h>

using namespace kalvora;

namespace
{

// Each case goes through a real HTTPS request: versionFile builds the XML answer, the fixture
// serves it and writes the address and CA file into setup.ini, and check loads the dialog from
// there. The link opener is swapped for a recorder, so a test sees in opened what would have gone
// to the browser. A test must call serve or setAddress before check, otherwise the check runs
// without an address.
QByteArray versionFile(const QByteArray &numer, const QByteArray &rejestr = "7")
{
    QByteArray text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><KALVORA><NUMER>" + numer +
                      "</NUMER><WERSJA>2018 wiosna</WERSJA><DATA>2018-03-01</DATA>"
                      "<LINK_PLIK>https://example.org/kalvora-2018.zip</LINK_PLIK>";
    // A null array, as the {} argument gives, drops the element completely. An empty but non-null
    // array would still write an empty element, which is a different case.
    if (!rejestr.isNull())
        text += "<REJESTR_PRODUKTOW_LECZNICZYCH>" + rejestr + "</REJESTR_PRODUKTOW_LECZNICZYCH>";
    return text + "</KALVORA>";
}

class NowszaWersjaTest : public test::ProgramFolderTest
{
protected:
    HttpsTestService service;
    // Opener that was in place before the test, put back in TearDown.
    administration::OtwieranieLinku previous;
    std::vector<QUrl> opened;

    void SetUp() override
    {
        // The base comes first because setup.ini is written into the program folder it prepares.
        ProgramFolderTest::SetUp();
        ASSERT_TRUE(core::utworz_setup_ini());
        previous = administration::ustaw_otwieranie_linku([this](const QUrl &u) { opened.push_back(u); });
    }
    void TearDown() override
    {
        // The recorder captures this fixture, so it must be replaced before the fixture is
        // destroyed.
        administration::ustaw_otwieranie_linku(previous);
        ProgramFolderTest::TearDown();
    }
    // A failed ASSERT in this helper returns only from the helper, so the calling test still runs
    // on and reports its own failures as well.
    void serve(int status, const QByteArray &body)
    {
        const QString url = service.start({{status, service.answerFile(QStringLiteral("wersja.xml"), body)}});
        ASSERT_FALSE(url.isEmpty()) << service.error().toStdString();
        setAddress(url);
        // The client needs this CA file to accept the certificate of the local service.
        ASSERT_TRUE(text::writeIniString(core::sciezka_setup_ini(), "AKTUALIZACJA", "Certyfikaty_CA",
                                         service.caFile()));
    }
    void setAddress(const QString &url)
    {
        ASSERT_TRUE(text::writeIniString(core::sciezka_setup_ini(), "AKTUALIZACJA", "Adres", url));
    }
    // Runs the check; true when the dialog was shown.
    bool check(int running = 201702, std::function<void(administration::TF_nowsza_wersja &)> look = {})
    {
        administration::TF_nowsza_wersja okno;
        // Registered before the load, because a modal dialog would block inside zaladuj_dane and
        // leave no later chance to look at it.
        auto shown =
            test::whenModal<administration::TF_nowsza_wersja>([&](administration::TF_nowsza_wersja &d) {
                // Calling an empty std::function throws, and most cases pass none.
                if (look)
                    look(d);
            });
        okno.zaladuj_dane(QStringLiteral("2017"), running);
        return *shown;
    }
};

TEST_F(NowszaWersjaTest, ANewerReleaseShowsBothVersionsAndTheLink)
{
    // 201703 against the running 201702 is the smallest step that counts as newer.
    serve(200, versionFile("201703"));
    QString installed, available, link;
    EXPECT_TRUE(check(201702, [&](administration::TF_nowsza_wersja &d) {
        installed = d.Label4->text();
        available = d.Label5->text();
        link = d.LinkLabel2->text();
        EXPECT_TRUE(opened.empty()) << "nothing is opened before a click";
        // Emitting the label's signal stands for the click and runs while the dialog is still
        // open.
        emit d.LinkLabel2->linkActivated(d.link);
    }));
    EXPECT_EQ(installed, QStringLiteral("2017"));
    EXPECT_EQ(available, QStringLiteral("2018 wiosna"));
    EXPECT_EQ(
        link,
        QStringLiteral(
            "<a href=\"https://example.org/kalvora-2018.zip\">https://example.org/kalvora-2018.zip</a>"));
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], QUrl(QStringLiteral("https://example.org/kalvora-2018.zip")));
    ASSERT_EQ(service.requests().size(), 1);
    EXPECT_EQ(service.requests()[0].path, QStringLiteral("/aktualne_wersje.xml"));
}

TEST_F(NowszaWersjaTest, NothingIsShownUnlessTheFileAnnouncesANewerRelease)
{
    struct Case {
        const char *what;
        QByteArray body;
    };
    // The running number is 201702, so 201702 itself is equal and not newer. The register cases
    // use 201801, which is newer, so only the missing or unreadable register can keep the dialog
    // away.
    for (const Case &c : {Case{"the running release", versionFile("201702")}, Case{"zero", versionFile("0")},
                          Case{"negative", versionFile("-5")}, Case{"no register", versionFile("201801", {})},
                          Case{"register not a number", versionFile("201801", "abc")},
                          Case{"number not a number", versionFile("nowa")}, Case{"not XML", "<html>blad"}}) {
        // Each case gets its own service, so the address and the CA file are both written again
        // below.
        HttpsTestService fresh;
        const QString url = fresh.start({{200, fresh.answerFile(QStringLiteral("w.xml"), c.body)}});
        ASSERT_FALSE(url.isEmpty());
        setAddress(url);
        ASSERT_TRUE(text::writeIniString(core::sciezka_setup_ini(), "AKTUALIZACJA", "Certyfikaty_CA",
                                         fresh.caFile()));
        EXPECT_FALSE(check()) << c.what;
    }
}

TEST_F(NowszaWersjaTest, NoAddressAnUnreachableOrSilentServerLetTheLoginGoOn)
{
    EXPECT_FALSE(check()) << "no address set: no check";
    // A scheme other than HTTPS must end the check quietly, even though the path may exist.
    setAddress(QStringLiteral("file:///etc/passwd"));
    EXPECT_FALSE(check());
    setAddress(QStringLiteral("https://127.0.0.1:1"));
    EXPECT_FALSE(check());
    // The body announces a newer release, so a dialog here would mean an answer had arrived. The
    // check has to give up waiting by itself.
    serve(0, versionFile("201801")); // holds the connection and answers nothing
    EXPECT_FALSE(check());
}

TEST_F(NowszaWersjaTest, OnlyAWebAddressIsEverOpened)
{
    // Only the link changes. The number is still newer, so the dialog must appear and the refusal
    // has to come at the click.
    serve(200, versionFile("201801").replace("https://example.org/kalvora-2018.zip", "javascript:alert(1)"));
    EXPECT_TRUE(
        check(201702, [](administration::TF_nowsza_wersja &d) { emit d.LinkLabel2->linkActivated(d.link); }));
    EXPECT_TRUE(opened.empty());
}

TEST(KalvoraBinding, ReadsAndWritesTheRootsChildren)
{
    TlqXML doc;
    ASSERT_TRUE(doc.LoadFromBytes(versionFile("201801")));
    auto k = administration::GetKALVORA(doc);
    ASSERT_TRUE(k);
    EXPECT_EQ(k->NUMER(), 201801);
    EXPECT_EQ(k->DATA(), QStringLiteral("2018-03-01"));
    EXPECT_EQ(k->REJESTR_PRODUKTOW_LECZNICZYCH(), 7);
    k->setNUMER(5);
    // The ampersand has to be escaped in XML and must read back as the plain character.
    k->setWERSJA(QStringLiteral("A & B"));
    EXPECT_EQ(k->NUMER(), 5);
    EXPECT_EQ(k->WERSJA(), QStringLiteral("A & B"));
    TlqXML empty;
    ASSERT_TRUE(empty.LoadFromBytes("<KALVORA/>"));
    // A missing number throws, while a missing text below reads as an empty string.
    EXPECT_THROW(administration::GetKALVORA(empty)->NUMER(), std::runtime_error);
    EXPECT_EQ(administration::GetKALVORA(empty)->LINK_PLIK(), QString());
}

} // namespace
