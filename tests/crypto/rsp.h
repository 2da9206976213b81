#pragma once
// Reads NIST CAVP response files (.rsp): "[Name = value]" lines set the block,
// "Name = value" lines fill a record, a blank line ends it, and a bare word
// (FAIL) marks it.
#include "base/bytes.h"

#include <map>
#include <string>
#include <vector>

struct RspRecord {
    std::map<std::string, std::string> block;
    std::map<std::string, std::string> fields;
    bool fail = false;
    int line = 0;
    Bytes bytes(const std::string& name) const;
    std::string where() const;
};

std::vector<RspRecord> readRsp(const std::string& path);
std::string vectorsDir();
