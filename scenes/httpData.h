// httpData: fetches the title's notice page and broadcasts what came back on the frame loop's thread.
#pragma once

#include "engine/Ref.h"

#include <cstddef>
#include <memory>
#include <string>

namespace eng {
struct HttpResponse;
}

// One GET at a time through the engine's HTTP client. Whatever happens to the request, exactly
// one htpDATA is posted under the name given at creation, unless this object is gone first.
class httpData final : public eng::Ref {
public:
    // Names longer than 99 characters are cut there.
    static eng::RefPtr<httpData> create(const std::string& notificationName);
    ~httpData() override;

    // Kind 0 sends nothing anyone will hear of; the title sends 1.
    void sendData(const std::string& address, int kind);

    // The notice is a few hundred bytes; a page larger than this is not the notice, and its
    // contents never reach the parser.
    static constexpr std::size_t kMaxBodyBytes = 64 * 1024;
    static constexpr long kConnectTimeoutSeconds = 5;
    // Enough for a small page on a slow line; the title waits for no more.
    static constexpr long kTotalTimeoutSeconds = 15;

    const char* name() const { return name_; }
    void onHttpRequestCompleted(const eng::HttpResponse& response);

private:
    httpData() = default;

    char name_[100] = {};
    // Completions outlive nothing: a request still running when this object goes finds the
    // token expired and posts nothing.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};
