-- The date of the payable that a purchase invoice makes.
ALTER TABLE FZ ADD COLUMN DATA_ZOBOWIAZANIA date;
