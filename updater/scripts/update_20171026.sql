-- Customer orders carry a confirmation flag.

ALTER TABLE ZMO ADD COLUMN B_POTWIERDZENIE boolean DEFAULT false NOT NULL;
