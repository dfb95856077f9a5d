// The program's side: the same names, other layouts.
struct Record {
    long score;
    long behinds;
    virtual int total();
};

int record_total(Record* record);
int first_of_table();

long shared_table[4];

int main()
{
    Record record{};
    return record_total(&record) + first_of_table() + int(record.behinds);
}
