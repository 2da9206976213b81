#include "passes/stream_groups.h"
#include "base/error.h"

#include <cstring>

StreamGroups::StreamGroups(std::size_t streams) : group_(streams, 0), hash_(streams) {
    if (streams > 0) hash_[0].emplace();
}

void StreamGroups::update(std::span<const ConstByteSpan> chunks) {
    if (chunks.size() != group_.size()) panic("StreamGroups::update: one chunk per stream");
    const std::size_t n = chunks.empty() ? 0 : chunks[0].size();
    std::vector<std::size_t> next(group_.size());
    for (std::size_t s = 0; s < group_.size(); ++s) {
        if (chunks[s].size() != n) panic("StreamGroups::update: chunks of different length");
        next[s] = s;
        for (std::size_t t = 0; t < s; ++t) {
            if (group_[t] == group_[s] && std::memcmp(chunks[t].data(), chunks[s].data(), n) == 0) {
                next[s] = next[t];
                break;
            }
        }
        // A stream that leads a group of its own from here on carries the
        // hash of what it shared with its old group.
        if (next[s] == s && group_[s] != s) hash_[s].emplace(*hash_[group_[s]]);
    }
    group_ = std::move(next);
    for (std::size_t s = 0; s < group_.size(); ++s)
        if (group_[s] == s) hash_[s]->update(chunks[s]);
}

std::vector<crypto::Digest> StreamGroups::finish() {
    std::vector<crypto::Digest> digests(group_.size());
    for (std::size_t s = 0; s < group_.size(); ++s)
        if (group_[s] == s) digests[s] = hash_[s]->finish();
    for (std::size_t s = 0; s < group_.size(); ++s) digests[s] = digests[group_[s]];
    return digests;
}
