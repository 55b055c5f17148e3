#pragma once

class Connection;

// Shows the busy cursor while a statement of the connection waits for another copy's write
// lock, and while a list opens or refreshes, so a window that cannot answer for a while shows
// why instead of looking frozen.
namespace BusyCursor {

void showWhileWaiting(Connection &connection);

} // namespace BusyCursor
