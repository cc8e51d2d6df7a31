-- Tables of the shipped database, before the launch migration (which adds the city and
-- province columns and the information table).
CREATE TABLE user (
  uid varchar NOT NULL DEFAULT '',
  name varchar DEFAULT '',
  password varchar DEFAULT '',
  lastactive varchar DEFAULT '',
  birthday varchar DEFAULT '',
  gender varchar DEFAULT '0',
  tizhi varchar DEFAULT 'N',
  diseases varchar DEFAULT '',
  has_local_change varchar DEFAULT '0',
  mobile varchar DEFAULT '',
  beloved varchar DEFAULT '0',
  PRIMARY KEY (uid)
);
CREATE TABLE relations (
  uid varchar NOT NULL DEFAULT '',
  rid varchar NOT NULL DEFAULT '',
  name varchar DEFAULT '',
  birthday varchar DEFAULT '',
  gender varchar DEFAULT '0',
  tizhi varchar DEFAULT 'N',
  diseases varchar DEFAULT '',
  mobile varchar DEFAULT '',
  addtime varchar DEFAULT '',
  status varchar DEFAULT '1',
  has_local_change varchar DEFAULT '0',
  beloved varchar DEFAULT '0',
  PRIMARY KEY (uid, rid)
);
CREATE TABLE exam (
  id varchar NOT NULL DEFAULT '',
  uid varchar NOT NULL DEFAULT '',
  rid varchar DEFAULT '-1',
  has_local_change varchar DEFAULT '0',
  age varchar DEFAULT '',
  gender varchar DEFAULT '',
  tizhi varchar DEFAULT '',
  jianyou varchar DEFAULT '',
  qingxiang varchar DEFAULT '',
  yxzhiliao varchar DEFAULT '',
  zuhe varchar DEFAULT '',
  total_score varchar DEFAULT '',
  detail_score varchar DEFAULT '',
  detail varchar DEFAULT '',
  add_time varchar DEFAULT ''
);
CREATE INDEX exam_by_owner ON exam (uid, rid);
-- The download and the upload acknowledgement find exams by owner and id.
CREATE INDEX exam_by_id ON exam (uid, id);
CREATE TABLE todo (
  id INTEGER PRIMARY KEY,
  uid varchar DEFAULT '',
  name varchar DEFAULT '',
  status varchar DEFAULT '0',
  `delete` varchar DEFAULT '0',
  date varchar DEFAULT '',
  addtime varchar DEFAULT '',
  note varchar DEFAULT '',
  `order` varchar DEFAULT '',
  category_id varchar DEFAULT '',
  item_id varchar DEFAULT '',
  has_local_change varchar DEFAULT '0'
);
CREATE TABLE disease_list (
  id varchar NOT NULL DEFAULT '',
  pid varchar DEFAULT '0',
  name varchar DEFAULT '',
  note varchar DEFAULT ''
);
CREATE TABLE date (
  date varchar NOT NULL,
  nongli varchar DEFAULT '',
  jieqi varchar DEFAULT '',
  PRIMARY KEY (date)
);
