#pragma once

#include "engine/join_run.h"
#include "words/phrase.h"

// What the command line says of a join, and of a check of the pieces, that failed.
namespace orindel::words {

// The two commands that read a split's pieces: join, which writes the file (and after a failure
// says that it wrote nothing), and verify, which writes nothing anyway.
enum class PiecesCommand { kJoin, kVerify };

Phrase JoinFailureLine(const JoinError& error, PiecesCommand command = PiecesCommand::kJoin);

// For a join that a stop request stopped, which removed its temporary file, or a check of the
// pieces.
Phrase StoppedJoinLine(std::string_view stopped_by, PiecesCommand command = PiecesCommand::kJoin);

// What a check of the pieces found of one: "NAME[01].bun: good", "…: damaged", "…: missing".
Phrase PieceCheckLine(const PieceCheck& check);

// For a check whose pieces were not all good, or whose whole was not.
Phrase VerifyFailureLine(const VerifyResult& result);

}  // namespace orindel::words
