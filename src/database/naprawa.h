// Repairs what a program killed while the engine committed new tables leaves behind: the pages of
// tables that were never recorded, which make the next table given their number fail to get its index.
#pragma once

namespace kalvora::db
{
class Connection;
}

namespace kalvora::database
{

// Gives back the pages the engine still holds for table numbers no table has: creates throw-away
// tables until they have taken those numbers, then drops them, which frees the pages with them.
// Returns how many numbers were freed. Throws DbError.
int releaseOrphanedTablePages(db::Connection &connection);

// Reads through the engine's own tables of the schema, so that the rows a killed transaction left
// there are removed (the engine takes such rows out as a reader meets them) before a step of the
// upgrade defines those objects again. Throws DbError.
void sweepSchemaTables(db::Connection &connection);

} // namespace kalvora::database
