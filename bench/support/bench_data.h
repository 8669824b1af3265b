// Invented patients and their visits written straight by the engine, for benchmarks of large
// databases: names, PESEL-shaped numbers and dates that vary, every visit by member of staff 1.
#pragma once

namespace kalvora::db
{
class Connection;
}

namespace kalvora::bench
{

// Adds `patients` patients with `visitsEach` visits each, in one transaction.
void fillPatientsAndVisits(db::Connection &connection, int patients, int visitsEach);

} // namespace kalvora::bench
