// What each schema upgrade step runs: steps 132 to 140 are statements kept in the program (138 and 140
// also run a script of their own), steps 141 to 166 are the scripts SQL_141 ... SQL_166, and the
// program's own steps after them (167 the e-prescriptions, 168 the access and change log, 169 the
// appointment book, 170 the logs' lighter writes) are scripts of the same form.
#pragma once

#include <QByteArray>
#include <QString>
#include <vector>

namespace kalvora::database
{

inline constexpr int firstBuiltinStep = 132;
inline constexpr int lastBuiltinStep = 140;
inline constexpr int firstScriptStep = 141;
// The schema version this program brings every database to.
inline constexpr int currentSchemaVersion = 170;
// Written as PELNY_NUMER of the records of script steps.
inline constexpr const char *programVersionNumber = "201702";

inline bool isBuiltinStep(int step)
{
    return step >= firstBuiltinStep && step <= lastBuiltinStep;
}
inline bool isScriptStep(int step)
{
    return step >= firstScriptStep && step <= currentSchemaVersion;
}

// The statements of a built-in step, each run as it stands (Windows-1250 bytes).
std::vector<QByteArray> builtinStatements(int step);

// Whether a built-in step runs its own script (and commits) after its statements.
inline bool builtinStepRunsScript(int step)
{
    return step == 138 || step == 140;
}

// The whole step as one script in the form isql runs: statements, its script, and "commit" lines where
// the upgrade run commits. Used to compare the run with the engine's own tool.
QByteArray stepAsScript(int step);

} // namespace kalvora::database
