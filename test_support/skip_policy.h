#pragma once

// The rule every test program holds to for skips. A skip says why. Under CI (CI=true), where the
// machine has everything the tests need, a skip is allowed only for a reason on this system's
// short list, things that cannot happen there at all (what Wine cannot do, say); a skip for any
// other reason fails its test, so that a test can never vanish from CI without a word.
namespace orindel::testing {

// Whether a test skipped for `reason` may do so under CI on this system.
bool SkipAllowedUnderCi(const char* reason);

// Initialises GoogleTest, holds every test to the rule and runs them: the whole of a test
// program's main, once any set-up of its own is done.
int RunTests(int& argc, char** argv);

}  // namespace orindel::testing
