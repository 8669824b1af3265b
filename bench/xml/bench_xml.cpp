// Parsing a 20 MB SOAP-like answer and writing it back: our XML library beside libxml2's
// tree parser and pugixml, on the same bytes in the same run. Prints MB/s and ratios.
#include "platform/xml/lq_xml.h"
#include "support/rounds.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <pugixml.hpp>

#include <QByteArray>
#include <QFile>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace
{

// ASCII only, so that the bytes are the same text in UTF-8 and in Windows-1250.
QByteArray soapDocument(qsizetype target)
{
    // The prefix ds is declared once on the root and used inside every record, while ns2 is
    // declared anew on each record.
    QByteArray doc = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<soapenv:Envelope "
                     "xmlns:soapenv=\"http://schemas.xmlsoap.org/soap/envelope/\" "
                     "xmlns:ds=\"http://www.w3.org/2000/09/xmldsig#\">\n<soapenv:Body>\n";
    int i = 0;
    // The size is checked only between records, so the last one is always whole and the document
    // ends slightly past the target.
    while (doc.size() < target) {
        const QByteArray n = QByteArray::number(i++);
        // Each record has attributes, an empty element, a comment, a character reference and an
        // entity, so the parsers meet more than plain text. The running number makes the records
        // differ.
        doc += "  <ns2:status_cwu_odp data_czas_operacji=\"2020-11-22T10:31:06.756+01:00\" "
               "id_operacji=\"L1712M" +
               n +
               "\" xmlns:ns2=\"https://ewus.nfz.gov.pl/ws/broker/ewus/status_cwu/v5\">\n"
               "    <ns2:status_cwu>1</ns2:status_cwu>\n    <ns2:numer_pesel>790608" +
               n +
               "</ns2:numer_pesel>\n    <ns2:system_nfz nazwa=\"eWUS\" wersja=\"test\"/>\n"
               "    <ns2:pacjent>\n      <ns2:status_ubezp>1</ns2:status_ubezp>\n"
               "      <ns2:imie>Imi&#281; &amp; drugie</ns2:imie>\n      <ns2:nazwisko>Nazwisko" +
               n +
               "</ns2:nazwisko>\n    </ns2:pacjent>\n    <!-- podpis -->\n"
               "    <ds:SignatureValue>KJCWdx9wDvDXsqsVLwhMe+wEa6SUmb1iXPwUcbufvhn0G7sq1SkayC/SRi68Qa2D"
               "</ds:SignatureValue>\n  </ns2:status_cwu_odp>\n";
    }
    doc += "</soapenv:Body>\n</soapenv:Envelope>\n";
    return doc;
}

double seconds(const std::function<void()> &f)
{
    // The steady clock never goes backwards, so a change of the system time cannot spoil a
    // measurement.
    const auto t0 = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// pugixml hands its output over in pieces; they are gathered in memory, so no file access enters
// the writing time.
struct StringWriter : pugi::xml_writer {
    std::string out;
    void write(const void *data, size_t size) override { out.append(static_cast<const char *>(data), size); }
};

// Times are in seconds and written is in bytes. The struct crosses the pipe as raw bytes, so it
// must hold plain values only: a pointer or a string would refer to the child's memory.
struct Figures {
    double parse = 0;
    double write = 0;
    double written = 0;
    double peakMb = 0;
};

// Each library runs in a child process of its own, so that none inherits a heap warmed or
// fragmented by another; the child reports its times through a pipe.
Figures measured(const std::function<Figures()> &run)
{
    int fds[2];
    if (pipe(fds) != 0)
        return {};
    // The child starts with the parent's memory, so run can use the input document without its
    // being sent or built again.
    const pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        Figures f = run();
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        // Linux gives ru_maxrss in kilobytes. It is the peak of the whole process, not of the
        // library alone.
        f.peakMb = double(usage.ru_maxrss) / 1024.0;
        (void)!write(fds[1], &f, sizeof f);
        // Leaves without running exit handlers or flushing the output buffers inherited from the
        // parent, which would otherwise print their contents twice.
        _exit(0);
    }
    // The parent has to close its own writing end. Otherwise, if the child died without writing,
    // read() would wait for ever; now it returns 0 and the figures stay zero.
    close(fds[1]);
    Figures f;
    if (read(fds[0], &f, sizeof f) != sizeof f)
        f = {};
    close(fds[0]);
    waitpid(child, nullptr, 0);
    return f;
}

// Whether the system maps large blocks on huge pages decides much of the time every library
// spends on fresh memory, so the figures say how it was set.
QByteArray hugePagesSetting()
{
    QFile f(QStringLiteral("/sys/kernel/mm/transparent_hugepage/enabled"));
    if (!f.open(QIODevice::ReadOnly))
        return "unknown";
    // The file lists all the choices with the active one in brackets, as in "always [madvise]
    // never".
    return f.readAll().trimmed();
}

} // namespace

int main()
{
    // Built once before any child is started, so every library gets the same bytes and the
    // building is in none of the times.
    const QByteArray input = soapDocument(20 * 1024 * 1024);
    const double mb = double(input.size()) / (1024.0 * 1024.0);

    const auto ours = [&] {
        Figures f;
        TlqXML doc;
        f.parse = seconds([&] {
            if (!doc.LoadFromBytes(input))
                std::fprintf(stderr, "our parser refused the document\n");
        });
        f.write = seconds([&] { f.written = double(doc.SaveToBytes().size()); });
        return f;
    };

    const auto libxml = [&] {
        Figures f;
        xmlDocPtr doc = nullptr;
        f.parse = seconds([&] {
            doc = xmlReadMemory(input.constData(), int(input.size()), "bench.xml", nullptr,
                                XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
            if (!doc)
                std::fprintf(stderr, "libxml2 refused the document\n");
        });
        f.write = seconds([&] {
            xmlChar *out = nullptr;
            int size = 0;
            xmlDocDumpMemory(doc, &out, &size);
            f.written = size;
            // The buffer was allocated by libxml2 and must go back through xmlFree; this is part
            // of the timed writing.
            xmlFree(out);
        });
        xmlFreeDoc(doc);
        return f;
    };

    const auto pugi = [&] {
        Figures f;
        pugi::xml_document doc;
        // load_buffer works on a copy of its own and leaves the input unchanged; the copying
        // counts as parsing time.
        f.parse = seconds([&] { doc.load_buffer(input.constData(), size_t(input.size())); });
        f.write = seconds([&] {
            StringWriter w;
            // By default pugixml drops comments and whitespace-only text when reading and indents
            // with tabs when writing, so its byte count differs from the input's size.
            doc.save(w);
            f.written = double(w.out.size());
        });
        return f;
    };

    // Five rounds, each library in a fresh process, the order turning round every round; the medians.
    const std::function<Figures()> libraries[3] = {ours, libxml, pugi};
    std::vector<double> parse[3], writing[3];
    Figures last[3];
    for (int r = 0; r < kalvora::bench::leastRounds; ++r)
        for (int k = 0; k < 3; ++k) {
            // Round 0 runs 0, 1, 2, round 1 runs 1, 2, 0 and round 2 runs 2, 0, 1. Results are
            // stored under which, so the turning order does not mix the libraries.
            const int which = (r + k) % 3;
            last[which] = measured(libraries[which]);
            parse[which].push_back(last[which].parse);
            writing[which].push_back(last[which].write);
        }
    Figures median[3];
    // Only the times are medians; the written bytes and the peak memory are those of the last
    // round.
    for (int k = 0; k < 3; ++k)
        median[k] = {kalvora::bench::median(parse[k]), kalvora::bench::median(writing[k]), last[k].written,
                     last[k].peakMb};

    std::printf("document: %.1f MB of SOAP-like text; each library in a fresh process; medians of %d rounds, "
                "the order turning every round\n",
                mb, kalvora::bench::leastRounds);
    std::printf("transparent huge pages: %s\n", hugePagesSetting().constData());
    std::printf("%-10s %12s %12s %14s %12s\n", "", "parse MB/s", "write MB/s", "written bytes", "peak MB");
    const char *const names[3] = {"lqXML", "libxml2", "pugixml"};
    for (int k = 0; k < 3; ++k)
        std::printf("%-10s %12.1f %12.1f %14.0f %12.1f\n", names[k], mb / median[k].parse,
                    mb / median[k].write, median[k].written, median[k].peakMb);
    // Speed is the inverse of time, so the other library's time stands on top: 0.10 s against our
    // 0.05 s gives 2.00, twice as fast.
    std::printf("speed ratio lqXML/libxml2: parse %.2f, write %.2f\n", median[1].parse / median[0].parse,
                median[1].write / median[0].write);
    // If pugixml takes 0.07 s and ours 0.10 s, the ratio is 0.70, the lowest that still meets the
    // aim.
    const double parseRatio = median[2].parse / median[0].parse;
    std::printf("speed ratio lqXML/pugixml: parse %.2f (aim >= 0.70) %s, write %.2f\n", parseRatio,
                parseRatio >= 0.7 ? "met" : "not met", median[2].write / median[0].write);
    return 0;
}
