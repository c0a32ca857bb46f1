// A signed-in account as the shell answers it, for the tests of this folder.
import type { AccountProfileData } from './profile';

export const PROFILE: AccountProfileData = {
  avatarAvailable: false,
  birthTimezone: 'Asia/Shanghai',
  birthday: '1990-05-01 08:00:00',
  city: '杭州市',
  country: '',
  createdAt: null,
  defaultBazi: null,
  district: '西湖区',
  email: 'ann@example.com',
  gender: 1,
  isDST: false,
  isTrueSun: false,
  latitude: 30.25,
  longitude: 120.1667,
  nickname: 'Ann',
  phone: null,
  province: '浙江省',
  status: 0,
  updatedAt: null,
  willCloseAt: null,
};
