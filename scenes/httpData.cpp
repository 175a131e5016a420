// httpData: fetches the title's notice page and broadcasts what came back on the frame loop's thread.
#include "scenes/httpData.h"

#include "scenes/htpDATA.h"

#include "engine/Director.h"
#include "engine/HttpClient.h"

#include <cstdlib>
#include <cstring>
#include <string>

eng::RefPtr<httpData> httpData::create(const std::string& notificationName) {
    eng::RefPtr<httpData> fetch(new httpData());
    std::strncpy(fetch->name_, notificationName.c_str(), sizeof fetch->name_ - 1);
    return fetch;
}

httpData::~httpData() = default;

void httpData::sendData(const std::string& address, int kind) {
    std::weak_ptr<int> alive = alive_;
    // Certificates are checked by the client on every https address; nothing here may loosen that.
    eng::Director::get().getHttp().get(
        address, std::to_string(kind),
        [this, alive](const eng::HttpResponse& response) {
            if (alive.expired()) return;
            onHttpRequestCompleted(response);
        },
        kConnectTimeoutSeconds, kTotalTimeoutSeconds, kMaxBodyBytes);
}

void httpData::onHttpRequestCompleted(const eng::HttpResponse& response) {
    const int kind = std::atoi(response.tag.c_str());
    if (kind == 0) return;
    auto result = htpDATA::create();
    // Only a whole, plain 200 of a sensible size is the page; anything else is a failure the
    // title knows how to ignore. (The client stops a larger body as it comes; the size is held
    // here too, so the limit does not rest on the client alone.)
    if (response.succeed && response.responseCode == 200 && response.data.size() <= kMaxBodyBytes) {
        result->kind = kind;
        result->data = response.data;
    } else {
        result->kind = htpDATA::kFailed;
        result->data.assign(100, '\0');
        std::memcpy(result->data.data(), "ERROR", 5);
    }
    result->size = static_cast<int32_t>(result->data.size());
    // Held here, so that an observer dropping this object mid-broadcast leaves the record whole.
    eng::RefPtr<httpData> hold(this);
    eng::Director::get().getNotificationCenter().postNotification(name_, result.get());
}
