// htpDATA: what one notice request brought back, handed to the title for the length of one broadcast.
#pragma once

#include "engine/Ref.h"

#include <cstdint>
#include <vector>

// Lives only while its broadcast is delivered: an observer that needs the bytes copies them.
class htpDATA final : public eng::Ref {
public:
    static eng::RefPtr<htpDATA> create() { return eng::RefPtr<htpDATA>(new htpDATA()); }

    // The kind the request was sent with, or kFailed.
    int32_t kind = 0;
    std::vector<char> data;
    int32_t size = 0;

    // No answer, an answer other than 200, a body over the limit, or a client failure.
    static constexpr int32_t kFailed = 9;

private:
    htpDATA() = default;
};
