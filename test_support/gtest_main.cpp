// The main of the test programs that need nothing of their own before the tests run.
#include "test_support/skip_policy.h"

int main(int argc, char** argv) {
  return orindel::testing::RunTests(argc, argv);
}
