// The batches' files print as they start.
int main() { return 0; }
