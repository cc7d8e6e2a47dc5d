// GoogleTest's main for the test executables whose cases hash: the crypto
// library is started before any case runs, as the program starts it in
// the modes that hash, so that a case finds it as the program does.
#include <gtest/gtest.h>

#include <cstdio>

#include "vantrel/crypto.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  char reason[CRYPTO_REASON_SIZE];
  if (!crypto_start(reason)) {
    (void)std::fprintf(stderr, "%s\n", reason);
    return 1;
  }
  return RUN_ALL_TESTS();
}
