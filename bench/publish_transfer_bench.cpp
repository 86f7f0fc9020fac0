// Publishing and updating a 50 MB book over loopback, side by side with the curl command line
// doing the same transfer in the same run, against the servers the tests use. Compare the pairs
// (ratio), not the absolute times: the machine is shared.
#include "core/publish/localserver.h"

#include "core/engine/book.h"
#include "core/engine/lexicon.h"
#include "core/publish/curltransport.h"
#include "core/publish/publishing.h"
#include "core/publish/update.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>

namespace {

namespace fs = std::filesystem;
using kiv::core::Book;

struct Fixture {
    fs::path root;
    fs::path ftpHome;
    fs::path served;
    fs::path library;
    std::unique_ptr<Book> author;
    std::unique_ptr<kiv::test::LocalServer> ftp;
    std::unique_ptr<kiv::test::LocalServer> http;
    std::int64_t bookBytes = 0;

    Fixture()
    {
        std::string pattern = (fs::temp_directory_path() / "kivbench-XXXXXX").string();
        root = mkdtemp(pattern.data());
        ftpHome = root / "ftp";
        served = root / "www";
        library = root / "lib";
        for (const fs::path &p : {ftpHome, served, library})
            fs::create_directories(p);
        // Random text does not shrink, so the book file is as large as its entries.
        author = std::make_unique<Book>((library / "Gross.kiv").string());
        author->name = "Gross";
        std::mt19937 random(7);
        std::uniform_int_distribution<int> byte(1, 255);
        for (int i = 0; i < 850; ++i) {
            auto e = author->makeEntry();
            e->title = "Eintrag " + std::to_string(i);
            e->text.resize(60000);
            for (char &c : e->text)
                c = static_cast<char>(byte(random));
            (void)author->addEntry(std::move(e));
        }
        (void)author->save();
        bookBytes = author->fileSize;
        Book offer;
        offer.assign(*author);
        offer.fileName = (served / "Gross.kiv").string(); // assign copies the author's file name
        offer.version = 0x0203;
        (void)offer.save();
        ftp = std::make_unique<kiv::test::LocalServer>("ftpserver.py",
                                                       std::vector<std::string>{ftpHome.string(), "autor", "geheim"});
        http = std::make_unique<kiv::test::LocalServer>("httpserver.py", std::vector<std::string>{served.string()});
    }
    ~Fixture()
    {
        ftp.reset();
        http.reset();
        std::error_code ec;
        fs::remove_all(root, ec);
    }
};

Fixture &fixture()
{
    static Fixture f;
    return f;
}

void setBytes(benchmark::State &state)
{
    state.SetBytesProcessed(state.iterations() * fixture().bookBytes);
    state.counters["MB"] = static_cast<double>(fixture().bookBytes) / 1e6;
}

// The upload that "Publizieren" runs once the copy is written.
void BM_Publish_Upload_Kiv(benchmark::State &state)
{
    Fixture &f = fixture();
    kiv::core::UploadTarget target;
    target.host = "127.0.0.1";
    target.port = f.ftp->port();
    target.user = "autor";
    target.password = "geheim";
    target.remoteFile = "Gross.kiv";
    kiv::core::CurlTransport transport;
    for (auto _ : state) {
        const auto result = transport.upload(target, f.author->fileName, {}, {}, nullptr);
        if (!result.ok)
            state.SkipWithError("upload failed");
    }
    setBytes(state);
}
BENCHMARK(BM_Publish_Upload_Kiv)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_Publish_Upload_CurlT(benchmark::State &state)
{
    Fixture &f = fixture();
    const std::string cmd = "curl -f -s -S -T '" + f.author->fileName + "' ftp://autor:geheim@" + f.ftp->base() +
                            "/Gross.kiv";
    for (auto _ : state)
        if (std::system(cmd.c_str()) != 0)
            state.SkipWithError("curl -T failed");
    setBytes(state);
}
BENCHMARK(BM_Publish_Upload_CurlT)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// The whole of "Publizieren": the reader's copy written (deflate at level 9) and uploaded.
void BM_Publish_Whole_Kiv(benchmark::State &state)
{
    Fixture &f = fixture();
    kiv::core::PublishChoice choice;
    choice.ftp = true;
    choice.address = f.ftp->base() + "/";
    choice.user = "autor";
    choice.password = "geheim";
    kiv::core::CurlTransport transport;
    for (auto _ : state)
        if (!kiv::core::publishBook(*f.author, choice, transport, {}, nullptr).done)
            state.SkipWithError("publishing failed");
    setBytes(state);
}
BENCHMARK(BM_Publish_Whole_Kiv)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

// "Laden" of one book: download, check of the file, replacement and loading the new book.
void BM_Update_Load_Kiv(benchmark::State &state)
{
    Fixture &f = fixture();
    const std::string file = (f.library / "Leser.kiv").string();
    fs::copy_file(f.author->fileName, file, fs::copy_options::overwrite_existing);
    kiv::core::Lexicon lexicon;
    Book &reader = lexicon.addBook(std::make_unique<Book>(file));
    (void)reader.load();
    kiv::core::CurlTransport transport;
    for (auto _ : state) {
        // The downloaded book brings its own header; make it the reader's old copy again.
        reader.version = 0x0100;
        reader.updateUrl = "http://" + f.http->base() + "/files/Gross.kiv";
        auto rows = kiv::core::updatableRows(lexicon);
        if (rows.empty())
            break;
        kiv::core::runUpdate(rows, kiv::core::UpdateMode::Load, transport, {}, {}, nullptr);
        if (rows[0].size != kiv::core::kDownloadedText)
            state.SkipWithError(("update failed: " + rows[0].available + " " + rows[0].detail).c_str());
    }
    setBytes(state);
}
BENCHMARK(BM_Update_Load_Kiv)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// The transfer of "Laden" alone: the book written to its ".update" file and checked on the way.
void BM_Update_Fetch_Kiv(benchmark::State &state)
{
    Fixture &f = fixture();
    kiv::core::FetchRequest request;
    request.mode = kiv::core::UpdateMode::Load;
    request.url = "http://" + f.http->base() + "/files/Gross.kiv";
    request.installed = 0x0100;
    request.target = (f.library / "Fetch.kiv.update").string();
    kiv::core::CurlTransport transport;
    for (auto _ : state)
        if (!kiv::core::fetchUpdate(request, transport, nullptr, {}).complete)
            state.SkipWithError("download failed");
    setBytes(state);
}
BENCHMARK(BM_Update_Fetch_Kiv)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// Reading the new book after the transfer, the other part of "Laden".
void BM_Update_LoadBook(benchmark::State &state)
{
    const std::string file = (fixture().served / "Gross.kiv").string();
    for (auto _ : state) {
        Book book(file);
        (void)book.load();
        benchmark::DoNotOptimize(book.entryCount());
    }
    setBytes(state);
}
BENCHMARK(BM_Update_LoadBook)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_Update_Load_CurlO(benchmark::State &state)
{
    Fixture &f = fixture();
    const std::string cmd = "curl -f -s -S -o '" + (f.library / "curl.kiv").string() + "' http://" + f.http->base() +
                            "/files/Gross.kiv";
    for (auto _ : state)
        if (std::system(cmd.c_str()) != 0)
            state.SkipWithError("curl -o failed");
    setBytes(state);
}
BENCHMARK(BM_Update_Load_CurlO)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

} // namespace

BENCHMARK_MAIN();
