"""Job recipes: the phases a job announces and the ffmpeg chain or sound it is made of.
Parameters arrive checked by the routes; each recipe returns the job's run."""
