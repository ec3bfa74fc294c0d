// A program that is nothing but the resources linked into it: the tests open
// it to read the watcher's or drvsetup's resources as those programs will
// carry them, without running anything of theirs.
int main() { return 0; }
