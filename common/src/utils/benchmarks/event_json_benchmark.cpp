// What the reflection-based writer costs the error-reporting client: an event with the most
// breadcrumbs it keeps (300), written through toJson and JsonCpp's stream output as sendEvent
// writes it, against the same document built by hand with JsonCpp and written the same way. Run
// by hand from a release build without the sanitizers (the bench preset); the ratio of the two
// times is the writer's overhead. The texts are well-formed, as nearly every real text is; the
// third benchmark has one ill-formed byte in every breadcrumb, which the writer repairs.
#include <benchmark/benchmark.h>
#include <json/value.h>
#include <json/writer.h>

#include <sstream>
#include <string>

#include "reflection/json_writer.h"
#include "utils/sentry_records.h"
#include "utils/sentry_schema.h"

namespace {

using sentry::details::SentryBreadCrumb;
using sentry::details::SentryMessage;

constexpr int breadcrumbCount = 300;

SentryMessage makeEvent(const std::string& breadcrumbEnd) {
    SentryMessage event;
    event.setRelease("1.4.2+0123456789abcdef0123456789abcdef01234567");
    event.setPlatform("native");
    event.setEventId("6f1c2b9e8d7a4c3b9a1e2d3c4b5a6978");
    event.setCulprit("update_launcher_files.cpp(118)");
    event.setLevel("error");
    event.setTimestamp(1'798'675'200);
    event.setMessage("[Error: update_launcher_files.cpp(118)] Update failed! Could not move the "
                     "new launcher file into place, error code 32.");
    event.setTags({{"os", "Windows 10"}, {"channel", "live"}});
    event.setExtra({{"workdir", "C:\\Users\\player\\AppData\\Roaming\\.quillmere"}});
    SentryMessage::Breadcrumbs::mapped_type crumbs;
    for (int i = 0; i < breadcrumbCount; ++i) {
        crumbs.emplace_back("info", 1'798'675'000 + i,
                            "[Info: 2026-12-30 18:59:28.1234567 UTC NetQueue.cpp(212)] request " +
                                std::to_string(i) + " finished with status 200" + breadcrumbEnd,
                            "network", "default");
    }
    event.setBreadcrumbs({{"values", std::move(crumbs)}});
    return event;
}

Json::Value byHand(const SentryMessage& event) {
    Json::Value json(Json::objectValue);
    json["release"] = event.release;
    json["platform"] = event.platform;
    json["event_id"] = event.event_id;
    json["culprit"] = event.culprit;
    json["level"] = event.level;
    json["timestamp"] = Json::Value::Int64(event.timestamp);
    json["message"] = *event.message;
    Json::Value& tags = json["tags"];
    tags.resize(static_cast<Json::ArrayIndex>(event.tags.size()));
    for (Json::ArrayIndex i = 0; i < event.tags.size(); ++i) {
        for (const std::string& part : event.tags[i]) {
            tags[i].append(part);
        }
    }
    for (const auto& [key, crumbs] : event.breadcrumbs) {
        Json::Value& list = json["breadcrumbs"][key];
        list.resize(static_cast<Json::ArrayIndex>(crumbs.size()));
        for (Json::ArrayIndex i = 0; i < crumbs.size(); ++i) {
            Json::Value& crumb = list[i];
            crumb["level"] = crumbs[i].level;
            crumb["timestamp"] = Json::Value::Int64(crumbs[i].timestamp);
            crumb["message"] = crumbs[i].message;
            crumb["category"] = crumbs[i].category;
            crumb["type"] = crumbs[i].type;
        }
    }
    for (const auto& [key, value] : event.extra) {
        json["extra"][key] = value;
    }
    return json;
}

std::string text(const Json::Value& json) {
    std::ostringstream body;
    body << json;
    return body.str();
}

// Out of line, so that a profiler can count the instructions of one writing on its own:
//   valgrind --tool=callgrind '--toggle-collect=*writeByHand*' ... --benchmark_min_time=0
[[gnu::noinline]] std::string writeByHand(const SentryMessage& event) {
    return text(byHand(event));
}

[[gnu::noinline]] std::string writeThroughToJson(const SentryMessage& event) {
    return text(reflection::toJson(*sentry::details::typeOfSentryMessage(), &event));
}

void writtenByHand(benchmark::State& state) {
    const SentryMessage event = makeEvent("");
    for (auto _ : state) {
        benchmark::DoNotOptimize(writeByHand(event));
    }
}

void writtenThroughToJson(benchmark::State& state, const std::string& breadcrumbEnd) {
    const SentryMessage event = makeEvent(breadcrumbEnd);
    for (auto _ : state) {
        benchmark::DoNotOptimize(writeThroughToJson(event));
    }
}

BENCHMARK(writtenByHand)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(writtenThroughToJson, wellFormed, std::string())->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(writtenThroughToJson, oneIllFormedByteEach, std::string(" caf\xE9"))
    ->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
