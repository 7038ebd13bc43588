/*
 * Passes the program's arguments to TestMain and returns its result.
 */
#include "test_support/child_process.h"

int main(int argc, char** argv) {
  return orindel::testing::TestMain(argc, argv);
}
