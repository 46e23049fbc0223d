// The game shell: start-up in its fixed order, the frame loop and the per-frame update.
#include "app/game.h"

#include <iostream>
#include <string>

#include "model/scoring.h"
#include "model/sounds.h"
#include "platform/graphics.h"
#include "platform/input.h"
#include "platform/random.h"
#include "platform/system.h"

std::shared_ptr<TGrid> Grid;
std::shared_ptr<TDominoView> DominoView;
std::shared_ptr<TGridView> GridView;
std::shared_ptr<TPlayer> Player;
std::shared_ptr<TPlayerView> PlayerView;

namespace {

const char* const WindowTitle = "Pipvane";
const char* const FailedNotice = "You failed it";
constexpr int WindowWidth = 800;
constexpr int WindowHeight = 600;
constexpr int WindowDepth = 0;  // windowed
constexpr int FramesPerSecond = 60;
constexpr int WindowFlags = 0;

}  // namespace

int StartUnits() {
  static bool started = false;
  if (started) return 0;
  started = true;
  // The order in which the units import each other: dominoes, then the sound cues, then scoring.
  BuildPipPairs();
  LoadSounds();
  LogScoringTable();
  return 0;
}

int StartGame(uint32_t seed) {
  // Nothing random happens before this: the first draws are the supply's three previews.
  platform::SeedRnd(seed);
  Grid = std::make_shared<TGrid>();
  DominoView = std::make_shared<TDominoView>();  // the first drawer loads the sprite sheet
  GridView = TGridView::Create(Grid, DominoView);
  Player = std::make_shared<TPlayer>();
  PlayerView = TPlayerView::Create(Player, DominoView);
  Grid->_player = Player;
  // The supply deals a fourth piece here; the first keeps its dealt angle 0, the player's angle.
  Player->active = Player->Well->GetNext();
  // The window reads the title when it is made, and the notice reads it for its caption.
  platform::SetAppTitle(WindowTitle);
  if (!platform::OpenWindow(WindowWidth, WindowHeight, WindowDepth, FramesPerSecond, WindowFlags)) {
    return 1;
  }
  // The drawing state belongs to the window, so blending is chosen once it exists.
  platform::SetBlend(platform::BLEND_ALPHA);
  return 0;
}

int DrawFrame() {
  GridView->Draw();
  PlayerView->Draw();
  return 0;
}

int UpdateFrame() {
  TCursor& cursor = *Player->Cursor;
  Player->Update();
  Grid->Update();

  if (TDominoRef piece = Player->active) {
    // Shown by the panel: the piece as the frame found it, before this frame's turn.
    Player->_isValidPlay = Grid->IsValidPlacement(cursor.TileX, cursor.TileY, *piece);
    if (cursor.Rotate != 0) {
      piece->Rotate(cursor.Rotate);
      cursor.Rotate = 0;
      platform::PlaySound(BlipSound);
    }
    if (cursor.WouldPlace != 0) {
      if (Grid->IsValidPlacement(cursor.TileX, cursor.TileY, *piece)) {
        Grid->PlaceDomino(cursor.TileX, cursor.TileY, *piece);
        Player->angle = piece->angle;
        Player->active = nullptr;
        platform::PlaySound(PlaceSound);
      } else {
        platform::PlaySound(NoWaySound);
      }
    }
  } else if (Grid->IsReady()) {
    Player->active = Player->Well->GetNext();
    Player->active->angle = Player->angle;
    // The legal-move test is made on every deal; life is looked at only when there is room.
    if (!Grid->DoLegalMovesExist() || Player->life == 0) {
      platform::Notify(FailedNotice);
      Player->life = TPlayer::DefaultLife;
    }
  }

  // Only the hits that the cursor left unread arrive here (Shift with a clockwise turn).
  if (platform::KeyHits(platform::KEY_Z) != 0) Grid->Infect(cursor.TileX, cursor.TileY);
  return 0;
}

int RunFrame() {
  platform::Cls();
  DrawFrame();
  UpdateFrame();
  platform::Flip();
  // Escape counts only when held at this moment; a press and release between two passes is lost.
  if (platform::KeyDown(platform::KEY_ESCAPE)) return 1;
  return platform::CloseRequested() ? 1 : 0;
}

int RunGameWithSeed(uint32_t seed) {
  StartUnits();
  // Without a window nobody could see the game or quit it: end at once instead of running unseen.
  if (StartGame(seed) != 0) {
    const std::string reason = platform::WindowError();
    std::cerr << WindowTitle << ": the window could not be opened" << (reason.empty() ? "" : ": ") << reason
              << '\n';
    return 1;
  }
  while (!RunFrame()) {
  }
  return 0;
}

int RunGame() {
  StartUnits();
  return RunGameWithSeed(platform::Millisecs());
}
