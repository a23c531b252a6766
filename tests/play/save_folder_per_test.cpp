// Every play test saves (the settings, the leaderboards) into a temporary
// save folder of its own: nothing lands in the working folder, and no test
// reads what an earlier test of the same process left there.
#include <gtest/gtest.h>

#include "support/save_folder_per_test.h"

namespace {

// gtest owns the listener once appended.
const bool kSaveFolderPerTest = [] {
  ::testing::UnitTest::GetInstance()->listeners().Append(new zqv::testsupport::SaveFolderPerTest);
  return true;
}();

}  // namespace
