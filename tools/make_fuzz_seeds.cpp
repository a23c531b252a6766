// zqv_make_fuzz_seeds: writes the fuzz harnesses' seed files, a few small
// valid inputs per target, into fuzz/seeds/<target>/. Files of the game's
// own formats are written by the game's own writers (editor files, the
// minigame front end's save, lobby messages, broker frames, the save
// container); content files are taken from the project's content and from
// what the content generators made.
//
//   zqv_make_fuzz_seeds CONTENT_DIR GENERATED_CONTENT_DIR SEEDS_DIR
//
// The seeds are committed; run it again when a format changes.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "editor/editor.h"
#include "editor/internal/files.h"
#include "front_end_save_fields.h"
#include "fs/data_stream.h"
#include "fs/mem_file.h"
#include "fs/save_container.h"
#include "minigame/files/front_end_save.h"
#include "platform/store_protocol.h"

namespace fs = std::filesystem;
using namespace zqv;
namespace wire = zqv::platform::store::wire;

namespace {

fs::path g_seeds;
int g_written = 0;

void Write(const std::string& target, const std::string& name, const std::string& bytes) {
  const fs::path folder = g_seeds / target;
  fs::create_directories(folder);
  std::ofstream(folder / name, std::ios::binary) << bytes;
  ++g_written;
}

std::string Bytes(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

std::string ReadFile(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    std::fprintf(stderr, "zqv_make_fuzz_seeds: missing %s\n", path.string().c_str());
    std::exit(1);
  }
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// A content file as a seed, behind a selector byte when the target has one.
void Copy(const std::string& target, const fs::path& from, int selector = -1) {
  const std::string prefix = selector >= 0 ? std::string(1, static_cast<char>(selector)) : std::string();
  Write(target, from.filename().string(), prefix + ReadFile(from));
}

void ContentSeeds(const fs::path& content, const fs::path& generated) {
  for (const char* stage : {"items_medium_ios1.xml", "items_medium_ios4.xml", "items_medium_ios_g3.xml"}) {
    Copy("fuzz_minigame_stage_file", generated / "object/minigame/stages" / stage);
  }
  Copy("fuzz_figures_config", generated / "script/demofig/demofig_soldier.xml");
  Copy("fuzz_table_content", content / "script/demo_startup.xml", 0);
  Copy("fuzz_table_content", content / "script/artwork_startup.xml", 0);
  Copy("fuzz_table_content", content / "script/demo/demo_camera.xml", 1);
  Copy("fuzz_table_content", content / "script/general_camera.xml", 1);
  for (const char* light : {"lightmap01.xml", "lightmap04.xml"})
    Copy("fuzz_lamp_light", content / "script/demo" / light);
  Copy("fuzz_minigame_content", content / "object/minigame2/car/car04/car04_collusion.xml", 1);
  Copy("fuzz_minigame_content", content / "object/minigame/car/tank01/tank01_collusion.xml", 1);
  Copy("fuzz_editor_readers", generated / "object/editor/shapes/star.sv", 2);
  Copy("fuzz_editor_readers", generated / "object/editor/letters/letter_a.sv", 5);
}

void FrontEndSaveSeeds() {
  FrontEndSaveFields table;
  table.integers[0] = 120;
  table.integers[1] = 35;
  table.reals[0] = 0.75f;
  table.reals[1] = 150.0f;
  table.reals[2] = 12.5f;
  table.text = "lvl_2";
  table.owned[0] = 1;
  table.places[0] = 3;
  Write("fuzz_minigame_front_end_save", "two_cars.xml", writeFrontEndSaveText(table.Fields(), table.Cars()));
  Write("fuzz_minigame_front_end_save", "no_cars.xml", writeFrontEndSaveText(table.Fields(), {}));
}

// A lobby message as it travels: packed, behind the harness's byte (bit 0:
// from the local user, bit 1: by peer-to-peer).
void LobbyMessage(const std::string& name, uint8_t selector, DataStream& message) {
  message.compress();
  Write("fuzz_lobby_messages", name, std::string(1, static_cast<char>(selector)) + Bytes(message.getPacked()));
}

void LobbyMessageSeeds() {
  DataStream chat;
  chat.writeInt32(0).writeString("hello");
  LobbyMessage("chat", 0, chat);
  DataStream refresh;
  refresh.writeInt32(4).writeInt64(1001);
  LobbyMessage("refresh", 2, refresh);
  DataStream kick;
  kick.writeInt32(1).writeInt64(1001);
  LobbyMessage("kick", 0, kick);
  DataStream text;
  text.writeInt32(3).writeString("owner says");
  LobbyMessage("owner_text", 0, text);
  for (int32_t type : {2, 5, 6, 7, 8, 9, 10, 11}) {
    DataStream bare;
    bare.writeInt32(static_cast<uint32_t>(type)).writeInt32(1).writeInt64(77).writeFloat(0.5f);
    LobbyMessage("type" + std::to_string(type), static_cast<uint8_t>(type & 3), bare);
  }
}

void LevelFileSeeds() {
  // The count byte is the group's level count plus 8.
  Write("fuzz_minigame_level_files", "three_values", std::string(1, 8 + 10) + "2 150 4\n");
  Write("fuzz_minigame_level_files", "two_values", std::string(1, 8 + 3) + "1 100");
}

void EditorSeeds() {
  cFileMan_MemData::RegisterCopy("seeds/library.xml", std::string("<library><group id=\"bumper\"><entry file=\"b1\"/>"
                                                                  "<base file=\"b0\"/></group></library>"));
  cEditor editor("seeds/library");
  sPlacedObject object;
  object.placeID = "p1";
  object.groupID = "bumper";
  object.position = VECTOR3{1.5f, 0.0f, -3.0f};
  object.rotationy = 0.5f;
  editor.placed.push_back(object);
  object.placeID = "p2";
  object.mirroredX = 1;
  editor.placed.push_back(object);
  for (int32_t layer : {1, 2}) {
    sPolyEntry poly = NewPolyEntry();
    poly.layer = layer;
    poly.name = layer;
    editor.editedTx["p1"].push_back(poly);
  }
  const std::string placed = cEditorFiles::placedText(editor);
  Write("fuzz_editor_readers", "placed", std::string(1, 0) + placed);
  Write("fuzz_editor_readers", "poly", std::string(1, 1) + cEditorFiles::polyText(editor));
  Write("fuzz_editor_readers", "library",
        std::string(1, 3) +
            "<library><group id=\"rivovid\"><entry file=\"t\"><mesh id=\"*playfield*\" "
            "texture=\"pf\"/></entry></group></library>");
  uint8_t* image = nullptr;
  uint32_t size = 0;
  cSaveContainer container(cEditorFiles::kPlacedFile);
  if (SaveContainerEncode(container, placed.data(), static_cast<uint32_t>(placed.size()), &image, &size)) {
    Write("fuzz_editor_readers", "placed_container", std::string(1, 4) + std::string(image, image + size));
  }
  delete[] image;
  cFileMan_MemData::Unregister("seeds/library.xml");
}

void BrokerClientSeeds() {
  const std::string frames =
      Bytes(wire::Writer(wire::Kind::Reply).U32(1).U8(1).Finish()) +
      Bytes(wire::Writer(wire::Kind::ChatUpdate).U64(7).U64(1002).U64(1002).U32(1).Finish()) +
      Bytes(wire::Writer(wire::Kind::ChatMessage).U64(7).U64(1002).U32(1).Bytes("hi", 2).Finish()) +
      Bytes(wire::Writer(wire::Kind::DataUpdate).U64(7).U64(7).U8(1).Finish()) +
      Bytes(wire::Writer(wire::Kind::Packet).U64(1002).U32(0).Bytes("\1\0\0\0", 4).Finish());
  Write("fuzz_broker_client", "events", std::string(1, 17) + frames);
  Write("fuzz_broker_client", "packets",
        std::string(1, 0) + Bytes(wire::Writer(wire::Kind::Packet).U64(1003).U32(1).Bytes("abcdef", 6).Finish()) +
            Bytes(wire::Writer(wire::Kind::Packet).U64(1003).U32(1).Bytes("g", 1).Finish()));
}

void HttpSeeds() {
  Write("fuzz_http_reply", "length", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello");
  Write("fuzz_http_reply", "chunked",
        "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n3;x=1\r\nabc\r\n0\r\n\r\n");
  Write("fuzz_http_reply", "until_close", "HTTP/1.0 200 OK\r\nServer: x\r\n\r\n<links/>");
  Write("fuzz_http_reply", "not_found", "HTTP/1.1 404 Not Found\r\nContent-Length: 3\r\n\r\nno!");
  Write("fuzz_link_list", "files",
        "<links><file path=\"table/demo_startup.xml\"/><folder path=\"x\"/><file path=\"texture/a.png\"/></links>");
  Write("fuzz_link_list", "escaped", "<links><file path=\"a%20b.xml\"/><file/></links>");
}

void HandWrittenSeeds() {
  // Stage names "button<map>_<stage>"; the entries after the first button
  // count whatever their name.
  Write("fuzz_campaign_links", "links_1.xml",
        "<links><button name=\"button1_000\" type=\"stage\"><linkto name=\"button1_001\"/>"
        "<linkto name=\"button1_002\"/></button><button name=\"button1_001\"><linkto name=\"button1_003\"/>"
        "</button><other name=\"button2_167\"><linkto name=\"button2_166\"/></other></links>");
  Write("fuzz_minigame_content", "terrain_base_ext.xml",
        std::string(1, 0) +
            "<terrain><Collectable><SpawnPoint x=\"10\"/><Fuel x=\"40\" y=\"2\" width=\"5\" height=\"5\" "
            "maxValue=\"100\"/></Collectable><Collectable><SpawnPoint x=\"420\"/></Collectable></terrain>");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: zqv_make_fuzz_seeds CONTENT_DIR GENERATED_CONTENT_DIR SEEDS_DIR\n");
    return 2;
  }
  g_seeds = argv[3];
  ContentSeeds(argv[1], argv[2]);
  FrontEndSaveSeeds();
  LobbyMessageSeeds();
  LevelFileSeeds();
  EditorSeeds();
  BrokerClientSeeds();
  HttpSeeds();
  HandWrittenSeeds();
  std::printf("%d seeds in %s\n", g_written, g_seeds.string().c_str());
  return 0;
}
