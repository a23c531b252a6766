#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/store_client.h"
#include "platform/store_files.h"
#include "platform/store_hooks.h"
#include "support/store_fixture.h"

using namespace zqv;
namespace store = zqv::platform::store;

namespace {

// Call results land here; the tests pump and read them.
template <class P>
struct Catcher {
  void On(P* answer, bool ioFailure) {
    got = *answer;
    io = ioFailure;
    ++count;
  }
  void Expect(store::SteamAPICall_t call) { result.Set(call, this, &Catcher::On); }
  store::CCallResult<Catcher, P> result;
  P got{};
  bool io = false;
  int count = 0;
};

store::SteamLeaderboard_t FindBoard(const char* name) {
  Catcher<store::LeaderboardFindResult_t> find;
  find.Expect(store::UserStats()->FindLeaderboard(name));
  StoreFolder::Pump();
  EXPECT_EQ(find.count, 1);
  EXPECT_EQ(find.got.found, 1);
  return find.got.leaderboard;
}

struct Row {
  uint64_t user;
  int32_t rank;
  int32_t score;
};

std::vector<Row> Download(store::SteamLeaderboard_t board, store::ELeaderboardDataRequest request, int32_t first,
                          int32_t last) {
  Catcher<store::LeaderboardScoresDownloaded_t> download;
  download.Expect(store::UserStats()->DownloadLeaderboardEntries(board, request, first, last));
  StoreFolder::Pump();
  std::vector<Row> rows;
  for (int32_t i = 0; i < download.got.entryCount; ++i) {
    store::LeaderboardEntry_t entry;
    EXPECT_TRUE(store::UserStats()->GetDownloadedLeaderboardEntry(download.got.entries, i, &entry, nullptr, 0));
    rows.push_back({entry.userId.id, entry.globalRank, entry.score});
  }
  EXPECT_FALSE(store::UserStats()->GetDownloadedLeaderboardEntry(download.got.entries, download.got.entryCount, nullptr,
                                                                 nullptr, 0));
  EXPECT_FALSE(store::UserStats()->GetDownloadedLeaderboardEntry(download.got.entries, -1, nullptr, nullptr, 0));
  return rows;
}

bool operator==(const Row& a, const Row& b) { return a.user == b.user && a.rank == b.rank && a.score == b.score; }

// Eight users: 1001 is the signed-in one; 2002 and 2005 are its friends.
void SeedEight() {
  const int32_t scores[] = {50, 80, 80, 10, 70, 60, 80, 20};
  for (int i = 0; i < 8; ++i) {
    store::SeedLeaderboardEntry("Board", i == 3 ? StoreFolder::kUser : 2000 + i, scores[i], {});
  }
}

TEST(OfflineStore, BoardsRankByScoreThenUploadOrder) {
  StoreFolder folder;
  folder.WriteFile("personas.txt", "friend 2002 Ada\nfriend 2005 Bo\n2006 Cy\n");
  SeedEight();
  const store::SteamLeaderboard_t board = FindBoard("Board");
  EXPECT_EQ(store::UserStats()->GetLeaderboardEntryCount(board), 8);
  // Ties: 2001, 2002 and 2006 hold 80, in the order they were put.
  EXPECT_EQ(Download(board, store::k_ELeaderboardDataRequestGlobal, 1, 4),
            (std::vector<Row>{{2001, 1, 80}, {2002, 2, 80}, {2006, 3, 80}, {2004, 4, 70}}));
  EXPECT_EQ(Download(board, store::k_ELeaderboardDataRequestGlobal, 7, 20),
            (std::vector<Row>{{2007, 7, 20}, {StoreFolder::kUser, 8, 10}}));
  EXPECT_TRUE(Download(board, store::k_ELeaderboardDataRequestGlobal, 9, 20).empty());
  // Around the user (rank 8): the range ends are added to its rank.
  EXPECT_EQ(Download(board, store::k_ELeaderboardDataRequestGlobalAroundUser, -1, 1),
            (std::vector<Row>{{2007, 7, 20}, {StoreFolder::kUser, 8, 10}}));
  EXPECT_EQ(Download(board, store::k_ELeaderboardDataRequestGlobalAroundUser, 0, 0),
            (std::vector<Row>{{StoreFolder::kUser, 8, 10}}));
  // Friends: the user's and its friends' entries with their global ranks.
  EXPECT_EQ(Download(board, store::k_ELeaderboardDataRequestFriends, 0, 0),
            (std::vector<Row>{{2002, 2, 80}, {2005, 5, 60}, {StoreFolder::kUser, 8, 10}}));
  EXPECT_TRUE(Download(FindBoard("Empty"), store::k_ELeaderboardDataRequestGlobalAroundUser, -4, 5).empty());
}

TEST(OfflineStore, PersonaNamesAndFriendsComeFromThePersonasFile) {
  StoreFolder folder;
  setenv("ZQV_USER_NAME", "Me", 1);
  EXPECT_EQ(store::Friends()->GetFriendPersonaName(store::CSteamID(2002)), "");
  EXPECT_EQ(store::Friends()->GetFriendCount(4), 0);
  folder.WriteFile("personas.txt",
                   "# who is who\r\nfriend 2002 Ada Lovelace\r\n2006 Cy\nfriend 1001 Myself\nfriend 2002 Again\n"
                   "friend x Nobody\n0 Zero\n2007\n2008 Bad\x01Name\n");
  folder.Reopen();
  EXPECT_EQ(store::Friends()->GetFriendPersonaName(store::CSteamID(2002)), "Ada Lovelace");
  EXPECT_EQ(store::Friends()->GetFriendPersonaName(store::CSteamID(2006)), "Cy");
  EXPECT_EQ(store::Friends()->GetFriendPersonaName(store::CSteamID(StoreFolder::kUser)), "Me");
  EXPECT_EQ(store::GetPersonaName(2006), "Cy");
  EXPECT_EQ(store::Friends()->GetFriendPersonaName(store::CSteamID(2008)), "");
  // The user itself and a repeated friend count once, bad lines not at all.
  ASSERT_EQ(store::Friends()->GetFriendCount(4), 1);
  EXPECT_EQ(store::Friends()->GetFriendByIndex(0, 4).id, 2002u);
  EXPECT_FALSE(store::Friends()->GetFriendByIndex(1, 4).IsValid());
  unsetenv("ZQV_USER_NAME");
}

TEST(OfflineStore, LongPersonaNamesAreCutOnACharacterBoundary) {
  std::string name;
  for (int i = 0; i < 100; ++i) name += "\xC3\xA9";  // 200 bytes of two-byte characters
  const std::string text = "2002 a" + name + "\n";
  const std::vector<store::Persona> personas = store::ReadPersonas(text.data(), text.size());
  ASSERT_EQ(personas.size(), 1u);
  EXPECT_EQ(personas[0].name.size(), 127u);
  EXPECT_EQ(personas[0].name.substr(0, 1), "a");
  // A long run of bytes that start no character cuts to nothing: skipped.
  const std::string broken = "2003 " + std::string(200, '\xA1') + "\n";
  EXPECT_TRUE(store::ReadPersonas(broken.data(), broken.size()).empty());
}

TEST(OfflineStore, DataSurvivesANewStoreOverTheSameFolder) {
  StoreFolder folder;
  store::SeedLeaderboardEntry("Board", 2002, 30, {1, 2});
  const store::SteamLeaderboard_t board = FindBoard("Board");
  ASSERT_TRUE(store::UserStats()->SetAchievement("ACH_ONE"));
  ASSERT_TRUE(store::UserStats()->StoreStats());
  const std::vector<uint8_t> replay(300, 7);
  ASSERT_TRUE(store::RemoteStorage()->FileWrite("replay", replay.data(), 300));
  Catcher<store::RemoteStorageFileShareResult_t> share;
  share.Expect(store::RemoteStorage()->FileShare("replay"));
  StoreFolder::Pump();
  ASSERT_EQ(share.got.result, store::k_EResultOK);

  folder.Reopen();
  EXPECT_EQ(FindBoard("Board"), board);
  EXPECT_EQ(Download(board, store::k_ELeaderboardDataRequestGlobal, 1, 1), (std::vector<Row>{{2002, 1, 30}}));
  bool achieved = false;
  uint32_t when = 0;
  EXPECT_TRUE(store::UserStats()->GetAchievementAndUnlockTime("ACH_ONE", &achieved, &when));
  EXPECT_TRUE(achieved);
  EXPECT_NE(when, 0u);
  Catcher<store::RemoteStorageDownloadUGCResult_t> download;
  download.Expect(store::RemoteStorage()->UGCDownload(share.got.file, 0));
  StoreFolder::Pump();
  EXPECT_EQ(download.got.sizeInBytes, 300);
}

TEST(OfflineStore, DamagedFilesReadAsEmpty) {
  StoreFolder folder;
  store::SeedLeaderboardEntry("Board", 2002, 30, {});
  ASSERT_TRUE(store::UserStats()->SetAchievement("ACH_ONE"));
  ASSERT_TRUE(store::UserStats()->StoreStats());
  for (const char* name : {"boards.dat", "achievements.dat"}) {
    const std::string path = folder.folder + name;
    std::filesystem::resize_file(path, std::filesystem::file_size(path) - 3);
  }
  folder.Reopen();
  const store::SteamLeaderboard_t board = FindBoard("Board");
  EXPECT_EQ(store::UserStats()->GetLeaderboardEntryCount(board), 0);
  EXPECT_TRUE(std::filesystem::exists(folder.folder + "boards.dat.damaged"));
  bool achieved = true;
  EXPECT_FALSE(store::UserStats()->GetAchievementAndUnlockTime("ACH_ONE", &achieved, nullptr));
  EXPECT_FALSE(achieved);
}

TEST(OfflineStore, StoreFileImagesRefuseEveryCut) {
  store::StoredBoards boards;
  boards.nextSequence = 5;
  boards.nextHandle = 3;
  boards.boards.push_back({"A", 1, {{7, 40, 1, store::k_UGCHandleInvalid, {0, 9}}, {8, 41, 2, 4, {}}}});
  boards.boards.push_back({"B", 2, {}});
  std::vector<store::StoredAchievement> achievements{{7, "X", true, 1234, "Name", "Desc"}};
  store::StoredFiles files;
  files.nextUgc = 9;
  files.files.push_back({7, "replay", 4, {1, 2, 3}});

  const std::vector<uint8_t> images[] = {store::WriteBoards(boards), store::WriteAchievements(achievements),
                                         store::WriteFiles(files)};
  auto read = [](int kind, const std::vector<uint8_t>& bytes, size_t size) {
    store::StoredBoards b;
    std::vector<store::StoredAchievement> a;
    store::StoredFiles f;
    if (kind == 0) return store::ReadBoards(bytes.data(), size, &b);
    if (kind == 1) return store::ReadAchievements(bytes.data(), size, &a);
    return store::ReadFiles(bytes.data(), size, &f);
  };
  for (int kind = 0; kind < 3; ++kind) {
    const std::vector<uint8_t>& image = images[kind];
    EXPECT_TRUE(read(kind, image, image.size())) << kind;
    for (size_t cut = 0; cut < image.size(); ++cut) EXPECT_FALSE(read(kind, image, cut)) << kind << " cut " << cut;
  }
  store::StoredBoards back;
  ASSERT_TRUE(store::ReadBoards(images[0].data(), images[0].size(), &back));
  ASSERT_EQ(back.boards.size(), 2u);
  EXPECT_EQ(back.boards[0].entries[0].details, (std::vector<int32_t>{0, 9}));
  EXPECT_EQ(back.boards[0].entries[1].ugc, 4u);
  // A board count far beyond the bytes is refused before anything is made.
  std::vector<uint8_t> huge = images[0];
  huge[24] = 0xFF;
  huge[25] = 0xFF;
  huge[26] = 0xFF;
  huge[27] = 0x7F;
  EXPECT_FALSE(read(0, huge, huge.size()));
}

TEST(OfflineStore, AchievementsByStoreName) {
  StoreFolder folder;
  bool achieved = true;
  uint32_t when = 5;
  EXPECT_FALSE(store::UserStats()->GetAchievementAndUnlockTime("UNKNOWN", &achieved, &when));
  EXPECT_FALSE(achieved);
  EXPECT_EQ(when, 0u);
  EXPECT_EQ(store::UserStats()->GetAchievementDisplayAttribute("UNKNOWN", "name"), "");
  EXPECT_TRUE(store::UserStats()->SetAchievement("ACH"));
  EXPECT_TRUE(store::UserStats()->GetAchievementAndUnlockTime("ACH", &achieved, &when));
  EXPECT_TRUE(achieved);
  // Another user has its own achievements.
  setenv("ZQV_USER_ID", "3003", 1);
  EXPECT_FALSE(store::UserStats()->GetAchievementAndUnlockTime("ACH", &achieved, &when));
  EXPECT_FALSE(store::UserStats()->SetAchievement(""));
}

TEST(OfflineStore, SharedFilesWithinTheQuota) {
  StoreFolder folder;
  uint64_t total = 0;
  uint64_t available = 0;
  ASSERT_TRUE(store::RemoteStorage()->GetQuota(&total, &available));
  EXPECT_EQ(total, store::kRemoteStorageQuota);
  EXPECT_EQ(available, total);
  std::vector<uint8_t> bytes(10000);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 31);
  // A name is data: one that looks like a path stays inside the store.
  ASSERT_TRUE(store::RemoteStorage()->FileWrite("../outside", bytes.data(), 10000));
  EXPECT_FALSE(std::filesystem::exists(folder.root + "/outside"));
  store::RemoteStorage()->GetQuota(&total, &available);
  EXPECT_EQ(available, total - 10000);
  std::vector<uint8_t> big(static_cast<size_t>(total));
  EXPECT_FALSE(store::RemoteStorage()->FileWrite("big", big.data(), static_cast<int32_t>(available) + 1));
  // Rewriting a file counts only its new size.
  EXPECT_TRUE(store::RemoteStorage()->FileWrite("../outside", big.data(), static_cast<int32_t>(total)));
  ASSERT_TRUE(store::RemoteStorage()->FileWrite("../outside", bytes.data(), 10000));

  Catcher<store::RemoteStorageFileShareResult_t> missing;
  missing.Expect(store::RemoteStorage()->FileShare("nothing"));
  Catcher<store::RemoteStorageFileShareResult_t> share;
  share.Expect(store::RemoteStorage()->FileShare("../outside"));
  StoreFolder::Pump();
  EXPECT_EQ(missing.got.result, store::k_EResultFileNotFound);
  ASSERT_EQ(share.got.result, store::k_EResultOK);
  ASSERT_NE(share.got.file, store::k_UGCHandleInvalid);

  int32_t done = -1;
  int32_t expected = -1;
  EXPECT_FALSE(store::RemoteStorage()->GetUGCDownloadProgress(share.got.file, &done, &expected));
  Catcher<store::RemoteStorageDownloadUGCResult_t> download;
  download.Expect(store::RemoteStorage()->UGCDownload(share.got.file, 0));
  StoreFolder::Pump();
  ASSERT_EQ(download.got.sizeInBytes, 10000);
  EXPECT_TRUE(store::RemoteStorage()->GetUGCDownloadProgress(share.got.file, &done, &expected));
  EXPECT_EQ(done, 10000);
  EXPECT_EQ(expected, 10000);
  std::vector<uint8_t> back(10000);
  EXPECT_EQ(store::RemoteStorage()->UGCRead(share.got.file, back.data(), 10000, 0, 0), 10000);
  EXPECT_EQ(back, bytes);
  EXPECT_EQ(store::RemoteStorage()->UGCRead(share.got.file, back.data(), 10000, 9990, 0), 10);
  EXPECT_EQ(store::RemoteStorage()->UGCRead(share.got.file, back.data(), 10, 10000, 0), 0);

  // The replay is attached to the user's entry.
  store::SeedLeaderboardEntry("Board", StoreFolder::kUser, 5, {});
  const store::SteamLeaderboard_t board = FindBoard("Board");
  Catcher<store::LeaderboardUGCSet_t> attach;
  attach.Expect(store::UserStats()->AttachLeaderboardUGC(board, share.got.file));
  StoreFolder::Pump();
  EXPECT_EQ(attach.got.result, store::k_EResultOK);
  Catcher<store::LeaderboardScoresDownloaded_t> rows;
  rows.Expect(store::UserStats()->DownloadLeaderboardEntries(board, store::k_ELeaderboardDataRequestGlobal, 1, 1));
  StoreFolder::Pump();
  store::LeaderboardEntry_t entry;
  ASSERT_TRUE(store::UserStats()->GetDownloadedLeaderboardEntry(rows.got.entries, 0, &entry, nullptr, 0));
  EXPECT_EQ(entry.ugc, share.got.file);
}

TEST(OfflineStore, InjectedFaultsAnswerAsAsked) {
  StoreFolder folder;
  store::FailNextCall(store::StoreCall::FindLeaderboard, store::StoreFault::NotFound);
  Catcher<store::LeaderboardFindResult_t> notFound;
  notFound.Expect(store::UserStats()->FindLeaderboard("Board"));
  store::FailNextCall(store::StoreCall::FindLeaderboard, store::StoreFault::IoFailure);
  Catcher<store::LeaderboardFindResult_t> failed;
  failed.Expect(store::UserStats()->FindLeaderboard("Board"));
  store::FailNextCall(store::StoreCall::FindLeaderboard, store::StoreFault::NoCall);
  EXPECT_EQ(store::UserStats()->FindLeaderboard("Board"), 0u);
  StoreFolder::Pump();
  EXPECT_EQ(notFound.got.found, 0);
  EXPECT_FALSE(notFound.io);
  EXPECT_TRUE(failed.io);
  // Each fault was used once.
  EXPECT_NE(FindBoard("Board"), 0u);
}

TEST(OfflineStore, MatchmakingAnswersAsAStoreWithoutOtherPlayers) {
  StoreFolder folder;
  Catcher<store::LobbyCreated_t> created;
  created.Expect(store::Matchmaking()->CreateLobby(store::k_ELobbyTypePublic, 4));
  Catcher<store::LobbyEnter_t> entered;
  entered.Expect(store::Matchmaking()->JoinLobby(store::CSteamID(55)));
  Catcher<store::LobbyMatchList_t> listed;
  listed.Expect(store::Matchmaking()->RequestLobbyList());
  StoreFolder::Pump();
  EXPECT_EQ(created.count, 1);
  EXPECT_NE(created.got.result, store::k_EResultOK);
  EXPECT_EQ(entered.got.lobby, 0u);
  EXPECT_EQ(listed.got.lobbiesMatching, 0u);
  uint32_t size = 9;
  EXPECT_FALSE(store::Networking()->IsP2PPacketAvailable(&size, 0));
  EXPECT_EQ(size, 0u);
  EXPECT_FALSE(store::Networking()->SendP2PPacket(store::CSteamID(2), "x", 1, store::k_EP2PSendReliable, 0));
  EXPECT_EQ(store::Matchmaking()->GetNumLobbyMembers(store::CSteamID(55)), 0);
  EXPECT_EQ(store::User()->GetSteamID().id, StoreFolder::kUser);
  EXPECT_EQ(store::Utils()->GetAppID(), store::kOfflineAppId);
}

}  // namespace
