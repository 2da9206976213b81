#include "rsp.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

namespace {

std::string trim(std::string s) {
    while (!s.empty() && (s.back() == '\r' || s.back() == ' ' || s.back() == '\t')) s.pop_back();
    std::size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    return s.substr(i);
}

}  // namespace

Bytes RspRecord::bytes(const std::string& name) const {
    auto it = fields.find(name);
    if (it == fields.end()) {
        ADD_FAILURE() << where() << ": no field " << name;
        return {};
    }
    const std::string& hex = it->second;
    Bytes out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(static_cast<std::uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return out;
}

std::string RspRecord::where() const {
    std::string s = "line " + std::to_string(line);
    for (auto& [k, v] : block) s += " [" + k + "=" + v + "]";
    if (auto it = fields.find("Count"); it != fields.end()) s += " Count=" + it->second;
    return s;
}

std::vector<RspRecord> readRsp(const std::string& path) {
    std::ifstream in(path);
    if (!in) {
        ADD_FAILURE() << "cannot open " << path << " (scripts/setup installs python3-cryptography-vectors)";
        return {};
    }
    std::vector<RspRecord> out;
    std::map<std::string, std::string> block;
    RspRecord current;
    bool blockFresh = false;
    auto flush = [&] {
        if (!current.fields.empty()) out.push_back(current);
        current = RspRecord{};
    };
    std::string raw;
    for (int lineNo = 1; std::getline(in, raw); ++lineNo) {
        std::string line = trim(raw);
        if (line.empty()) {
            flush();
            continue;
        }
        if (line[0] == '#') continue;
        if (line.front() == '[' && line.back() == ']') {
            flush();
            if (!blockFresh) block.clear();
            blockFresh = true;
            std::string inner = line.substr(1, line.size() - 2);
            auto eq = inner.find('=');
            if (eq != std::string::npos) block[trim(inner.substr(0, eq))] = trim(inner.substr(eq + 1));
            continue;
        }
        blockFresh = false;
        if (current.fields.empty()) {
            current.block = block;
            current.line = lineNo;
        }
        auto eq = line.find('=');
        if (eq == std::string::npos) {
            if (line == "FAIL") current.fail = true;
            continue;
        }
        current.fields[trim(line.substr(0, eq))] = trim(line.substr(eq + 1));
    }
    flush();
    return out;
}

std::string vectorsDir() {
    if (const char* d = std::getenv("TESSARON_VECTORS_DIR"); d && *d) return d;
    return "/usr/lib/python3/dist-packages/cryptography_vectors";
}
