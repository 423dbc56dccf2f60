// Static-data and price import speed against their floors, on generated files at
// the real export's scale. Run from a Release build; prints a summary at the end.
#include <chrono>
#include <cstdio>
#include <map>
#include <string>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include "staticdata/GzipLines.h"
#include "staticdata/PriceDatabase.h"
#include "staticdata/PriceImport.h"
#include "staticdata/SDEImport.h"
#include "staticdata/SDEJson.h"
#include "staticdata/SDETables.h"
#include "staticdata/ZipExtractor.h"
#include "support/StaticDataGenerator.h"

namespace {

// The inputs every benchmark reads: files in one temporary directory, which QTemporaryDir removes
// when main's instance is destroyed.
struct Inputs
{
    QTemporaryDir dir;
    QString zipPath;
    QString gzipPath;
    QString loadedDatabase;
    QString pricedDatabase;
    qint64 zipBytes = 0;
    qint64 gzipBytes = 0;
};

// Points at main's local Inputs, so it is valid only while main runs.
Inputs *inputs = nullptr;

// Fastest iteration of each measurement, in seconds.
std::map<std::string, double> best;

// Keeps the smallest duration seen for each name; printSummary reports these.
void record(const std::string &name, std::chrono::steady_clock::duration elapsed)
{
    const double seconds = std::chrono::duration<double>(elapsed).count();
    const auto it = best.find(name);
    // best[name] inserts the name on its first sighting and overwrites a slower time later.
    if (it == best.end() || seconds < it->second)
        best[name] = seconds;
}

// Clearing any earlier contents gives each iteration an empty folder to extract into.
QString freshFolder(const QString &name)
{
    const QString path = inputs->dir.filePath(name);
    QDir(path).removeRecursively();
    QDir().mkpath(path);
    return path;
}

// The paused section removes the previous database, so importSDEReplacing always starts with no
// file. The recorded span covers both extraction and import.
void BM_SdeFullImport(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        const QString extract = freshFolder(QStringLiteral("extract-full"));
        const QString database = inputs->dir.filePath(QStringLiteral("sde-full.sqlite"));
        QFile::remove(database);
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        staticdata::extractZipArchive(inputs->zipPath, extract);
        staticdata::importSDEReplacing(extract, database);
        record("sde import", std::chrono::steady_clock::now() - start);
    }
}

// Extraction plus parsing every line with nothing written. printSummary divides the import time by
// this to get the import/floor ratio.
void BM_SdeFloor(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        const QString extract = freshFolder(QStringLiteral("extract-floor"));
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        staticdata::extractZipArchive(inputs->zipPath, extract);
        staticdata::sdejson::LineParser parser;
        qint64 objects = 0;
        for (const QString &name : QDir(extract).entryList({QStringLiteral("*.jsonl")}, QDir::Files)) {
            staticdata::forEachJSONLine(QDir(extract).filePath(name), [&](std::string_view line) {
                // The optional's has_value() converts to 0 or 1, counting the lines that parse to
                // an object.
                objects += parser.parseObject(line, true).has_value();
            });
        }
        benchmark::DoNotOptimize(objects);
        record("sde floor", std::chrono::steady_clock::now() - start);
    }
}

void BM_SdeTableLoad(benchmark::State &state)
{
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        // Loads the database main imported once, so only loading is measured. planetNames().size()
        // gives the compiler a result it cannot drop.
        staticdata::SDETables tables;
        if (!tables.load(inputs->loadedDatabase))
            state.SkipWithError("the generated database did not load");
        benchmark::DoNotOptimize(tables.planetNames().size());
        record("table load", std::chrono::steady_clock::now() - start);
    }
}

void BM_PriceImport(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        const QString database = inputs->dir.filePath(QStringLiteral("fuzzwork.sqlite"));
        // Removes the database together with its WAL and shared-memory files, so no state from a
        // previous import remains.
        for (const char *suffix : {"", "-wal", "-shm"})
            QFile::remove(database + QLatin1String(suffix));
        {
            // Opening with the schema in its own scope closes the database before importDump runs.
            staticdata::PriceDatabase service(database);
            service.openWithSchema();
        }
        staticdata::PriceDump dump;
        dump.gzipPath = inputs->gzipPath;
        dump.databasePath = database;
        // The same fixed row date main uses for the query database.
        dump.rowDate = QStringLiteral("2026-12-10");
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        staticdata::importDump(dump, staticdata::importRegions());
        record("price import", std::chrono::steady_clock::now() - start);
    }
}

void BM_PriceFloor(benchmark::State &state)
{
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        QFile file(inputs->gzipPath);
        file.open(QIODevice::ReadOnly);
        // Reading the whole file is inside the timed span, as it is for the import.
        const QByteArray bytes = file.readAll();
        qint64 lines = 0;
        staticdata::inflateGzipLines(
            std::span(reinterpret_cast<const unsigned char *>(bytes.constData()), static_cast<std::size_t>(bytes.size())),
            [&](std::string_view line) { lines += !line.empty(); });
        benchmark::DoNotOptimize(lines);
        record("price floor", std::chrono::steady_clock::now() - start);
    }
}

// The one price query the application runs, on a database holding one full import.
void BM_PriceQuery(benchmark::State &state)
{
    // Opened once outside the loop, so only the query itself is timed.
    staticdata::PriceDatabase service(inputs->pricedDatabase);
    if (!service.open())
        state.SkipWithError("the price database did not open");
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const auto prices = service.latestForgeSplitPrices();
        if (prices.isEmpty())
            state.SkipWithError("no prices");
        benchmark::DoNotOptimize(prices.size());
        record("price query", std::chrono::steady_clock::now() - start);
    }
}

// Each floor runs before the import it is compared with.
BENCHMARK(BM_SdeFloor)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SdeFullImport)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SdeTableLoad)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_PriceFloor)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_PriceImport)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_PriceQuery)->Unit(benchmark::kMillisecond)->Iterations(20);

void printSummary()
{
    // Checks count first, so operator[] never inserts a name. A benchmark that did not run reads
    // as 0.
    const auto get = [](const char *name) { return best.count(name) ? best[name] : 0.0; };
    const double import = get("sde import");
    const double floor = get("sde floor");
    const double load = get("table load");
    const double price = get("price import");
    const double priceFloor = get("price floor");
    std::printf("\nGenerated inputs: SDE archive %.1f MB, price aggregate %.1f MB (gzip)\n", inputs->zipBytes / 1e6,
                inputs->gzipBytes / 1e6);
    std::printf("SDE import (extract + import + check + rename): %.4f s   target < 8 s\n", import);
    std::printf("SDE floor (extract + parse every line):         %.4f s\n", floor);
    // The ratio prints 0 when the floor is 0, avoiding a division by zero.
    std::printf("SDE import / floor:                             %.2fx   target <= 2x\n", floor > 0 ? import / floor : 0);
    std::printf("Table load into memory:                         %.4f s   target < 1 s\n", load);
    std::printf("Price import:                                   %.4f s\n", price);
    std::printf("Price floor (inflate + split lines):            %.4f s\n", priceFloor);
    std::printf("Price import / floor:                           %.2fx   target <= 2x\n",
                priceFloor > 0 ? price / priceFloor : 0);
    std::printf("Price query (forge split, 12,500 types):        %.4f s\n", get("price query"));
}

} // namespace

int main(int argc, char **argv)
{
    // Initialize removes the benchmark flags from argc and argv before anything else reads them.
    benchmark::Initialize(&argc, argv);
    Inputs prepared;
    // Must be set before freshFolder is called below, since freshFolder reads the directory
    // through this pointer.
    inputs = &prepared;
    prepared.zipPath = prepared.dir.filePath(QStringLiteral("sde.zip"));
    prepared.gzipPath = prepared.dir.filePath(QStringLiteral("aggregatecsv.csv.gz"));
    std::printf("Generating the real-size inputs...\n");
    std::fflush(stdout);
    if (!testsupport::writeSdeArchive(prepared.zipPath, testsupport::GeneratedSize::RealSize))
        return 1;
    QFile gzip(prepared.gzipPath);
    // write returns -1 on error and 0 when nothing was written, and both count as failure.
    if (!gzip.open(QIODevice::WriteOnly) || gzip.write(testsupport::priceAggregateGzip(testsupport::GeneratedSize::RealSize)) <= 0)
        return 1;
    gzip.close();
    prepared.zipBytes = QFileInfo(prepared.zipPath).size();
    prepared.gzipBytes = QFileInfo(prepared.gzipPath).size();

    // One imported database for the load benchmark.
    const QString extract = freshFolder(QStringLiteral("extract-load"));
    staticdata::extractZipArchive(prepared.zipPath, extract);
    prepared.loadedDatabase = prepared.dir.filePath(QStringLiteral("sde.sqlite"));
    staticdata::importSDEReplacing(extract, prepared.loadedDatabase);
    // Only the extracted files are removed; the imported database stays for BM_SdeTableLoad.
    QDir(extract).removeRecursively();

    // One imported price database for the query benchmark.
    prepared.pricedDatabase = prepared.dir.filePath(QStringLiteral("fuzzwork-query.sqlite"));
    {
        // Creates the schema and closes the database before importDump writes into it.
        staticdata::PriceDatabase service(prepared.pricedDatabase);
        service.openWithSchema();
    }
    staticdata::PriceDump dump;
    dump.gzipPath = prepared.gzipPath;
    dump.databasePath = prepared.pricedDatabase;
    dump.rowDate = QStringLiteral("2026-12-10");
    staticdata::importDump(dump, staticdata::importRegions());

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Prints after Shutdown, from the best times gathered across every iteration.
    printSummary();
    return 0;
}
