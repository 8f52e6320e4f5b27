// The program each room's forms are linked into on their own, with only the rooms they may
// use: it links only when nothing in the room calls a room above it. It is never run.
int main() { return 0; }
