// The tests' entry: readies the field and the crypto library as the tool does.
#include "crypto/crypto.h"
#include "field/gf256.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    gf256::init();
    if (auto s = crypto::init(); !s) {
        std::fprintf(stderr, "crypto init failed: %s\n", s.error().text.c_str());
        return 1;
    }
    return RUN_ALL_TESTS();
}
