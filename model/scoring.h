// Match scores.
#pragma once

class Scoring {
 public:
  Scoring() = delete;

  static int Triangulate(int n);
  static int ScoreForMove(int tiles, int combo);
  static int ScoreForMovePow2(int tiles, int combo);
};

// Start-up of the scoring unit: both score rows for two tiles, combos 1 to 9, to the debug log.
void LogScoringTable();
