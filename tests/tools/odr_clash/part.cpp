// The archive's side of the clash.
struct Record {
    int score;
    virtual int total();
};

int Record::total() { return score; }

int record_total(Record* record) { return record->total(); }

extern int shared_table[4];

int first_of_table() { return shared_table[0]; }
