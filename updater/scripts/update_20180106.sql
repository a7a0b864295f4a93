-- A purchase correction's attachments belong to it as a purchase invoice's
-- belong to the invoice: deleting the correction deletes them. Attachments
-- already left behind by a correction deleted before hold an id no
-- correction has; no window reaches them any more, so they go first, or the
-- reference could not be made.
DELETE FROM ZALACZNIK A
 WHERE A.X_KFZ IS NOT NULL
   AND NOT EXISTS (SELECT 1 FROM KFZ K WHERE K.ID = A.X_KFZ);
##
ALTER TABLE ZALACZNIK
    ADD CONSTRAINT ZALACZNIK_X_KFZ_FKEY FOREIGN KEY (X_KFZ) REFERENCES KFZ (ID) ON DELETE CASCADE;
